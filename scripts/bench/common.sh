# Sourced by the benchmark scripts: builds what they ask for in build/bench (a
# release build, as scripts/run.sh makes) and gives them a display and the
# software renderer.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BENCH_BUILD="$ROOT/build/bench"

# build_targets TARGET...: configures once, then builds the targets.
build_targets() {
    bash "$ROOT/scripts/install-deps.sh" >/dev/null
    mkdir -p "$ROOT/build"
    if ! cmake -S "$ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release -DTOWER_BUILD_TESTS=OFF \
        >"$BENCH_BUILD.configure.log" 2>&1; then
        cat "$BENCH_BUILD.configure.log" >&2
        exit 1
    fi
    if ! cmake --build "$BENCH_BUILD" -j "${BENCH_JOBS:-3}" --target "$@" >"$BENCH_BUILD.build.log" 2>&1; then
        cat "$BENCH_BUILD.build.log" >&2
        exit 1
    fi
}

# shellcheck source=scripts/xvfb.sh
source "$ROOT/scripts/xvfb.sh" private
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
