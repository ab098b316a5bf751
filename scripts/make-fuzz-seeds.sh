#!/usr/bin/env bash
# Regenerates the seeds of the BMP and TGA fuzz targets in fuzz/seeds/, made
# from shipped pictures in every layout the engine's BMP and TGA reader takes.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/tools -DTOWER_BUILD_TESTS=OFF >/dev/null
cmake --build build/tools -j "${JOBS:-3}" --target make_picture_seeds
rm -rf fuzz/seeds/bmp fuzz/seeds/tga
./build/tools/tools/make_picture_seeds
