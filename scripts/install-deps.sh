#!/usr/bin/env bash
# Installs every Debian 12 package the build, the game and the tests need, and
# the packages named as arguments (scripts/fuzz.sh names the fuzzer's own).
# Runs apt-get only when something is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config
    libglfw3-dev libglew-dev libgl-dev libopenal-dev libsndfile1-dev
    libfreetype-dev libbullet-dev libjsoncpp-dev libstb-dev
    libtinyobjloader-dev libglm-dev libpng-dev libjpeg62-turbo-dev
    googletest libgtest-dev libgmock-dev zlib1g-dev
    libx11-dev xvfb xauth libgl1-mesa-dri libglx-mesa0 xdotool
    fonts-open-sans fonts-dejavu-core fonts-dejavu-extra
    "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
