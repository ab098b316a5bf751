#!/usr/bin/env bash
# Frame times of the game. Plays a scripted tower of ten floors in the game
# scene at 1920 x 1080 under Xvfb (bench_game, in a scratch folder that sees
# the assets) and prints the median and 95th-percentile frame time (the loop's
# step: update, draw and swap, swap interval 0) and the peak memory, then the
# median without the water and at a quarter of the pixels. GAME_FRAMES (600)
# sets how many frames are timed.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build_targets bench_game

scratch="$(mktemp -d)"
mkdir -p "$scratch/data"
ln -s "$ROOT/assets" "$scratch/assets"
echo '{"resolution": {"x": 1920, "y": 1080}, "fps": 60}' >"$scratch/data/config.json"
status=0
(cd "$scratch" && "$BENCH_BUILD/bench/bench_game" "${GAME_FRAMES:-600}") || status=$?
rm -rf "$scratch"
exit $status
