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
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
exec_status=0
"$BUILD/tower" "$@" || exec_status=$?
exit $exec_status
