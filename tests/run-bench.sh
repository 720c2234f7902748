#!/usr/bin/env bash
# Runs every benchmark program of the build; with --quick each runs once on small sizes
# (TELVO_BENCH_QUICK), to show that it still runs, and its figures mean nothing.
set -euo pipefail
build=$1
quick=${2:-}
if [ "$quick" = --quick ]; then export TELVO_BENCH_QUICK=1; fi
found=0
for b in "$build"/bench/bench_*; do
  # Only the programs: the build also keeps folders (bench_*_autogen) there.
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
if [ "$found" = 0 ]; then echo "no benchmark programs in $build/bench" >&2; exit 1; fi
