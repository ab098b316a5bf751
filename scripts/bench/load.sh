#!/usr/bin/env bash
# Loading. First the game's start-up with every kind of asset filled to the
# limits the README states in both scenario files (the large files are made in
# the scratch folder): its time to the refusal or the first screen and its
# peak memory, as the game starts and going on past every refusal. Then the
# shipped assets: the game's start-up load (both scenarios, every asset) under
# Xvfb in a scratch folder that sees the assets (bench_load), its time, the
# peak memory before and after it and what the assets hold against their
# budget; then each shipped picture, mesh and sound decoded on its own: the
# files, what they made, the time, and the largest against the engine's bound
# for one file.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build_targets bench_load

scratch="$(mktemp -d)"
mkdir -p "$scratch/data"
ln -s "$ROOT/assets" "$scratch/assets"
echo '{"resolution": {"x": 1280, "y": 720}}' >"$scratch/data/config.json"
status=0
(cd "$scratch" && "$BENCH_BUILD/bench/bench_load") || status=$?
rm -rf "$scratch"
exit $status
