#!/usr/bin/env bash
# Builds a release build of the game and starts it from the folder that holds assets/.
# TOWER_BUILD names another build folder, already configured, to build and start
# the game from instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD="${TOWER_BUILD:-build/release}"
if [ -z "${TOWER_BUILD:-}" ]; then
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTOWER_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" -j "$(nproc)" --target tower
# With no display, xvfb.sh gives the game a private X server: say so, for a
# window nobody can see looks like a hang (over ssh, say).
no_display=""
[ -n "${DISPLAY:-}" ] || no_display=1
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
if [ -n "$no_display" ]; then
    echo "run.sh: no display is set, so the game starts on a private X server (Xvfb $DISPLAY) where its window will not be seen; set DISPLAY to play on a screen." >&2
fi
exec_status=0
"$BUILD/tower" "$@" || exec_status=$?
exit $exec_status
