#!/usr/bin/env bash
# Frame times of the game. Plays a scripted tower of ten floors in the game
# scene at 1920 x 1080 under Xvfb with the software renderer (bench_game, a
# release build in build/bench), in a scratch folder that sees the assets,
# and prints the median and 95th-percentile frame times and the peak memory.
# GAME_FRAMES (600) sets how many frames are measured.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/bench"

bash "$ROOT/scripts/install-deps.sh" >/dev/null
mkdir -p "$ROOT/build"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTOWER_BUILD_TESTS=OFF >"$BUILD.configure.log" 2>&1 ||
    { cat "$BUILD.configure.log" >&2; exit 1; }
cmake --build "$BUILD" -j "${BENCH_JOBS:-3}" --target bench_game >"$BUILD.build.log" 2>&1 ||
    { cat "$BUILD.build.log" >&2; exit 1; }

# A screen large enough for a 1920 x 1080 window.
if [ -z "${DISPLAY:-}" ]; then
    _fd_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$_fd_file" >/dev/null 2>&1 &
    _xvfb=$!
    trap 'kill "$_xvfb" 2>/dev/null || true; rm -f "$_fd_file"' EXIT
    for _ in $(seq 1 100); do [ -s "$_fd_file" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$_fd_file")"
fi
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null

scratch="$(mktemp -d)"
mkdir -p "$scratch/data"
ln -s "$ROOT/assets" "$scratch/assets"
echo '{"resolution": {"x": 1920, "y": 1080}, "fps": 60}' >"$scratch/data/config.json"
status=0
(cd "$scratch" && "$BUILD/tools/bench_game" "${GAME_FRAMES:-600}") || status=$?
rm -rf "$scratch"
exit $status
