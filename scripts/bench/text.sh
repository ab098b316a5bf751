#!/usr/bin/env bash
# Text layout. Lays texts of 1 KB, 64 KB and 1 MB of words (or the sizes given
# as arguments, in bytes) into a text area like the build panel's description
# under Xvfb, and prints for each the lines and glyph elements laid out, the
# glyph requests made of the font, the time of the first and of a second
# layout, and the peak memory.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build_targets bench_long_text
cd "$ROOT"
"$BENCH_BUILD/bench/bench_long_text" "$@"
