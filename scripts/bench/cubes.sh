#!/usr/bin/env bash
# Draw path. Draws a field of N textured cubes at 1280 x 720 under Xvfb for
# each N (100, 1000 and 5000 unless given as arguments; --frames=F sets the
# frames timed) and prints the median and 95th-percentile frame time (update,
# draw and swap, swap interval 0), the GL calls per mesh with the calls per
# mesh of each GL function, and a hash of the last frame's pixels. The median CPU
# time of the main thread per frame (the engine and the driver's front end, not
# the renderer's threads) is printed too: it varies less on a busy machine.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build_targets bench_cubes
"$BENCH_BUILD/bench/bench_cubes" "$@"
