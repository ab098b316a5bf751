#!/usr/bin/env bash
# Regenerates the engine's files in "assets/engine basics/" (its fallbacks and its splash scenes' pictures and
# sounds) and the empty asset folders the engine climbs out of to reach them.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/tools -DTOWER_BUILD_TESTS=OFF >/dev/null
cmake --build build/tools -j "$(nproc)" --target make_engine_basics make_splashes

mkdir -p "assets/engine basics"
for folder in textures audio fonts meshes; do
    mkdir -p "assets/$folder"
    touch "assets/$folder/.gitkeep"
done

./build/tools/tools/make_engine_basics
./build/tools/tools/make_splashes
cp /usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf "assets/engine basics/OpenSans-Regular.ttf"
