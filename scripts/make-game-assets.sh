#!/usr/bin/env bash
# Regenerates the tower game's art and sound: meshes and their textures, the panel, buttons, icons and screens,
# the music and the effects. Deterministic: the same sources give the same files. The game's font is copied
# from Debian's fonts-dejavu-extra package. With --preview, also renders the models from the game's camera into
# build/preview/ (needs a display; a private Xvfb is started when none is set).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/tools -DTOWER_BUILD_TESTS=OFF >/dev/null
cmake --build build/tools -j3 --target make_game_models make_game_pictures make_game_sounds preview_game_models

for folder in textures audio fonts meshes; do
    mkdir -p "assets/$folder"
done
cp /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf assets/fonts/DejaVuSansCondensed-Bold.ttf

./build/tools/tools/make_game_models
./build/tools/tools/make_game_pictures
./build/tools/tools/make_game_sounds

if [ "${1:-}" = "--preview" ]; then
    # shellcheck source=scripts/xvfb.sh
    source scripts/xvfb.sh
    LIBGL_ALWAYS_SOFTWARE=1 ./build/tools/tools/preview_game_models build/preview
    ./build/tools/tools/make_game_pictures build/preview/panel-mock.png
fi
