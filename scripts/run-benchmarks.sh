#!/usr/bin/env bash
# Runs every benchmark program of a build, one after another (they time themselves). Each
# figure is printed with its goal and "met" or "missed"; a missed goal is a result, so the
# status is non-zero only when a benchmark could not run.
set -euo pipefail
build=$1
status=0
for bin in "$build"/bench/bench_*; do
  [ -x "$bin" ] || continue
  echo "== $(basename "$bin")"
  if ! "$bin"; then
    echo "== $(basename "$bin") could not run"
    status=1
  fi
done
exit $status
