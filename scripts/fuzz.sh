#!/usr/bin/env bash
# The fuzz targets: every way outside bytes come into the engine.
#
#   scripts/fuzz.sh               prints the target names, one a line
#   scripts/fuzz.sh NAME SECONDS  fuzzes one target for that long
#
# A run builds the target's program with clang, libFuzzer, AddressSanitizer and
# UBSan in build/fuzz, a folder of its own (installing clang and its runtime
# when missing; the game and the tests need neither), seeds its corpus with the
# shipped files its line in fuzz/targets.list names and with every input kept
# under tests/fuzz/inputs/NAME, and ends with the figures of the run: runs
# made, coverage reached ("cov:" edges, "ft:" features) and the corpus. It
# exits non-zero when the target gives a report (a crash, a sanitizer report, a
# leak, an input slower than the timeout or one past the memory limit); the
# input is then in build/fuzz/findings/NAME/. Keep such an input under
# tests/fuzz/inputs/NAME once it is mended: the test suite replays them.
#
# FUZZ_JOBS sets the build's parallel jobs (default: every core). Pin a long
# run to a core with taskset, e.g. `taskset -c 4 scripts/fuzz.sh sound 600`.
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
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]] || [ "$2" -eq 0 ]; then
    echo "usage: scripts/fuzz.sh [NAME SECONDS]" >&2
    exit 2
fi
NAME="$1"
SECONDS_TO_RUN="$2"
if ! target_names | grep -qx -- "$NAME"; then
    echo "no fuzz target is named \"$NAME\"; the targets are:" >&2
    target_names >&2
    exit 2
fi

# The build's packages and the fuzzer's own, which the game and its tests do not need.
bash scripts/install-deps.sh clang libclang-rt-14-dev

BUILD="$ROOT/build/fuzz"
mkdir -p "$BUILD"
echo "=== Building fuzz_$NAME in build/fuzz"
if ! CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOWER_FUZZ=ON \
        -DTOWER_BUILD_TESTS=OFF >"$BUILD.configure.log" 2>&1; then
    cat "$BUILD.configure.log"
    exit 1
fi
if ! cmake --build "$BUILD" -j "${FUZZ_JOBS:-$(nproc)}" --target "fuzz_$NAME" >"$BUILD.build.log" 2>&1; then
    cat "$BUILD.build.log"
    exit 1
fi

# The target's line: its name, its own options, then its seed globs.
line="$(grep -v '^#' "$LIST" | awk -v n="$NAME" '$1 == n { $1 = ""; print }')"
read -r -a words <<<"$line"
options=()
globs=()
for word in "${words[@]}"; do
    if [[ "$word" == -* ]]; then options+=("$word"); else globs+=("$word"); fi
done

# The seeds: the shipped files of the target's line and the kept inputs. The
# corpus grows in a folder that later runs start from.
SEEDS="$BUILD/seeds/$NAME"
CORPUS="$BUILD/corpus/$NAME"
FINDINGS="$BUILD/findings/$NAME"
LOG="$BUILD/logs/$NAME.log"
rm -rf "$SEEDS"
mkdir -p "$SEEDS" "$CORPUS" "$FINDINGS" "$(dirname "$LOG")"
shopt -s globstar nullglob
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
if [ -z "$(ls -A "$SEEDS")" ]; then
    echo "no seed file matches the line of \"$NAME\" in fuzz/targets.list" >&2
    exit 1
fi
echo "=== Fuzzing $NAME for $SECONDS_TO_RUN s from $(ls "$SEEDS" | wc -l) seeds and $(ls "$CORPUS" | wc -l) corpus inputs"

source scripts/sanitizers.sh
export ASAN_OPTIONS="$ASAN_OPTIONS:abort_on_error=1"
# An input is a hang past 10 s (the engine's loads take well under 2 s on one
# core; the sanitizers make that some 6 s on a busy machine), and a fault past
# the game's own memory bound of 1.5 GB, for all it holds or one allocation.
# Leaks are faults too (libFuzzer's default). The target's line may override.
status=0
started="$(date +%s)"
"$BUILD/fuzz/fuzz_$NAME" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=1536 \
    -malloc_limit_mb=1536 -print_final_stats=1 -artifact_prefix="$FINDINGS/" "${options[@]}" \
    "$CORPUS" "$SEEDS" >"$LOG" 2>&1 || status=$?
elapsed=$(($(date +%s) - started))

# The figures of the run: libFuzzer's last status line and its final stats.
runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOG" | tail -n1)"
last="$(grep -E '^#[0-9]+.*cov: ' "$LOG" | tail -n1 || true)"
cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
corp="$(sed -n 's/.* corp: \([0-9]*\)\/\([0-9]*[A-Za-z]*\).*/\1 inputs, \2/p' <<<"$last")"
rss="$(sed -n 's/^stat::peak_rss_mb: *//p' "$LOG" | tail -n1)"
slowest="$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$LOG" | tail -n1)"
if [ -z "$runs" ]; then runs="$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")"; fi
echo "$NAME: ${runs:-0} runs in $elapsed s, cov: ${cov:-?} ft: ${ft:-?}, corpus: ${corp:-?}"
echo "$NAME: peak RSS ${rss:-?} MB (the sanitizers' own included), slowest input ${slowest:-?} s; log in ${LOG#"$ROOT"/}"
if [ $status -ne 0 ]; then
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|==[0-9]+== ERROR: libFuzzer)' "$LOG" | head -n 5 >&2 || true
    found="$(sed -n 's/.*Test unit written to //p' "$LOG" | tail -n1)"
    echo "$NAME found a fault (status $status); the input is ${found:-in ${FINDINGS#"$ROOT"/}/}" >&2
fi
exit $status
