#!/usr/bin/env bash
# Builds a release build of the game and starts it from the folder that holds assets/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTOWER_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target tower
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
exec_status=0
./build/release/tower "$@" || exec_status=$?
exit $exec_status
