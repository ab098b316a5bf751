#!/usr/bin/env bash
# Loading the shipped assets. Runs the game's start-up load (both scenarios,
# every asset) under Xvfb in a scratch folder that sees the assets (bench_load)
# and prints its time and the peak memory before and after it; then each
# shipped picture, mesh and sound decoded on its own: the files, what they
# made, the time, and the largest against the engine's bound for one file.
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
