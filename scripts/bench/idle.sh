#!/usr/bin/env bash
# Idle CPU. Runs the engine's loop over an empty scene (bench_idle_loop), then
# tower on its first screen, each under Xvfb in a scratch folder; after a short
# settling time it reads the CPU time of the process's threads, waits
# IDLE_SECONDS (10), reads them again and prints CPU seconds against wall
# seconds: for the loop's own thread (the main thread) and for the whole
# process, the software renderer's threads included.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build_targets bench_idle_loop tower

MEASURE="${IDLE_SECONDS:-10}"
SETTLE="${IDLE_SETTLE_SECONDS:-2}"
TICKS="$(getconf CLK_TCK)"

# User plus system time, in clock ticks, of a /proc stat file. The command
# name in brackets may hold blanks, so the fields are counted after it.
cpu_ticks() {
    sed 's/.*) //' "$1" | awk '{ print $12 + $13 }'
}

# measure NAME COMMAND...: runs the command in a scratch folder that sees the assets.
measure() {
    local name="$1"; shift
    local scratch
    scratch="$(mktemp -d)"
    ln -s "$ROOT/assets" "$scratch/assets"
    (cd "$scratch" && exec "$@" >"$scratch/output.txt" 2>&1) &
    local pid=$!
    sleep "$SETTLE"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$name ended early:" >&2
        cat "$scratch/output.txt" >&2
        rm -rf "$scratch"
        exit 1
    fi
    local wall0 loop0 all0 wall1 loop1 all1 threads
    wall0="$(date +%s.%N)"
    loop0="$(cpu_ticks "/proc/$pid/task/$pid/stat")"
    all0="$(cpu_ticks "/proc/$pid/stat")"
    sleep "$MEASURE"
    wall1="$(date +%s.%N)"
    loop1="$(cpu_ticks "/proc/$pid/task/$pid/stat")"
    all1="$(cpu_ticks "/proc/$pid/stat")"
    threads="$(ls "/proc/$pid/task" | wc -l)"
    kill -TERM "$pid"
    wait "$pid" || true
    awk -v name="$name" -v wall0="$wall0" -v wall1="$wall1" -v loop="$((loop1 - loop0))" \
        -v all="$((all1 - all0))" -v ticks="$TICKS" -v threads="$threads" 'BEGIN {
        wall = wall1 - wall0
        printf "%s: %.2f wall s; loop thread %.2f CPU s (%.3f of a core); whole process (%d threads) %.2f CPU s (%.3f of a core)\n",
            name, wall, loop / ticks, loop / ticks / wall, threads, all / ticks, all / ticks / wall }'
    grep -h "idle loop:" "$scratch/output.txt" || true
    rm -rf "$scratch"
}

measure "idle loop, empty scene" "$BENCH_BUILD/bench/bench_idle_loop" "$SETTLE"
measure "tower, first screen" "$BENCH_BUILD/tower"
