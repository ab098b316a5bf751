#!/usr/bin/env bash
# The fuzz targets: every way outside bytes come into the engine.
#
#   scripts/fuzz.sh               prints the target names, one a line
#   scripts/fuzz.sh NAME SECONDS  fuzzes one target for that long
#
# A run builds the target with clang, libFuzzer, AddressSanitizer and UBSan in
# build/fuzz (installing clang and its runtime when missing), seeds its corpus
# with the shipped files its line in fuzz/targets.list names and with every
# input kept under tests/fuzz/inputs/NAME, and exits non-zero when it finds a
# report; the input is then in build/fuzz/findings/NAME/. Keep such an input
# under tests/fuzz/inputs/NAME once it is mended: the test suite replays them.
# FUZZ_JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
LIST="$ROOT/fuzz/targets.list"

target_names() {
    grep -v '^#' "$LIST" | awk 'NF { print $1 }'
}

if [ $# -eq 0 ]; then
    target_names
    exit 0
fi
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/fuzz.sh [NAME SECONDS]" >&2
    exit 2
fi
NAME="$1"
SECONDS_TO_RUN="$2"
if ! target_names | grep -qx "$NAME"; then
    echo "no fuzz target is named \"$NAME\"; the targets are:" >&2
    target_names >&2
    exit 2
fi

# The fuzzer's own packages, which the game and its tests do not need.
bash scripts/install-deps.sh
fuzz_packages=(clang libclang-rt-14-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD="$ROOT/build/fuzz"
mkdir -p "$BUILD"
if ! CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOWER_FUZZ=ON \
        -DTOWER_BUILD_TESTS=OFF >"$BUILD.configure.log" 2>&1; then
    cat "$BUILD.configure.log"
    exit 1
fi
if ! cmake --build "$BUILD" -j "${FUZZ_JOBS:-$(nproc)}" --target "fuzz_$NAME" >"$BUILD.build.log" 2>&1; then
    cat "$BUILD.build.log"
    exit 1
fi

# The seeds: the shipped files of the target's line and the kept inputs.
SEEDS="$BUILD/seeds/$NAME"
CORPUS="$BUILD/corpus/$NAME"
FINDINGS="$BUILD/findings/$NAME"
rm -rf "$SEEDS"
mkdir -p "$SEEDS" "$CORPUS" "$FINDINGS"
shopt -s globstar nullglob
read -r -a globs <<<"$(grep -v '^#' "$LIST" | awk -v n="$NAME" '$1 == n { $1 = ""; print }')"
count=0
for glob in "${globs[@]}"; do
    for file in $glob; do
        if [ -f "$file" ]; then
            cp "$file" "$SEEDS/seed-$count-$(basename "$file" | tr ' ' '_')"
            count=$((count + 1))
        fi
    done
done
for file in tests/fuzz/inputs/"$NAME"/*; do
    cp "$file" "$SEEDS/kept-$(basename "$file")"
done
shopt -u globstar nullglob
echo "=== Fuzzing $NAME for $SECONDS_TO_RUN s from $(ls "$SEEDS" | wc -l) seeds"

source scripts/sanitizers.sh
# Leaks are faults too, and every input must finish quickly and within the
# memory the game may take.
export ASAN_OPTIONS="$ASAN_OPTIONS:abort_on_error=1"
status=0
"$BUILD/fuzz/fuzz_$NAME" -max_total_time="$SECONDS_TO_RUN" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$FINDINGS/" -print_final_stats=1 "$CORPUS" "$SEEDS" || status=$?
if [ $status -ne 0 ]; then
    echo "=== $NAME found a fault; the input is in $FINDINGS/" >&2
fi
exit $status
