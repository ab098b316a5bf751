#!/usr/bin/env bash
# Hostile OBJ and material files, each as large as the engine lets it be or as
# an attack was found: each is read and parsed into vertex and index arrays, as
# a mesh entry's are, in a process of its own, and the time and the peak memory
# it added are printed beside what it made or why it was refused. The files are
# written to a scratch folder (some 64 MB at a time) and removed.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build_targets bench_obj_files

scratch="$(mktemp -d)"
status=0
(cd "$scratch" && "$BENCH_BUILD/bench/bench_obj_files" "$ROOT") || status=$?
rm -rf "$scratch"
exit $status
