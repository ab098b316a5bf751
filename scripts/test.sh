#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, then an AddressSanitizer +
# UndefinedBehaviorSanitizer build. Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"

bash scripts/install-deps.sh || exit 1
# Always a private X server of a fixed size, even on a desktop: the tests'
# windows stay off the screen and every run sees the same one.
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh private

export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
# shellcheck source=scripts/sanitizers.sh
source scripts/sanitizers.sh
JOBS="$(nproc)"

# The repository's data/ is the developer's own (their settings, their
# screenshots): every test and the end-to-end run play in scratch folders, and
# this makes sure of it, through any link in or to data/.
data_state() { bash scripts/data-state.sh data; }
data_before="$(data_state)"

status=0
run_suite() {
    local dir="$1"; shift
    echo "=== Building $dir ($*)"
    if ! cmake -S . -B "$dir" "$@" >"$dir.configure.log" 2>&1; then
        cat "$dir.configure.log"; status=1; return
    fi
    if ! cmake --build "$dir" -j "$JOBS" >"$dir.build.log" 2>&1; then
        cat "$dir.build.log"; status=1; return
    fi
    if grep -q "warning:" "$dir.build.log"; then
        grep -A3 "warning:" "$dir.build.log"
        echo "Build has compiler warnings"; status=1
    fi
    echo "=== Testing $dir"
    ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --timeout 300 || status=1
}

mkdir -p build
# Debug information of line tables only: enough for every stack trace a test
# or a sanitizer prints, and a quarter less to compile than the full kind.
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DTOWER_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1

echo "=== Playing the game end to end"
# On the game just tested: a third build would only take time.
JOBS="$JOBS" TOWER_BUILD=build/test bash scripts/e2e.sh || status=1

if [ "$(data_state)" != "$data_before" ]; then
    echo "The tests changed the repository's data/ folder, which is the developer's own:"
    diff <(echo "$data_before") <(data_state)
    status=1
fi
exit $status
