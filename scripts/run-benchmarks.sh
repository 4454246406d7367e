#!/usr/bin/env bash
# Runs every benchmark program of a build, one after another (they time themselves).
set -euo pipefail
build=$1
status=0
for bin in "$build"/bench/bench_*; do
  [ -x "$bin" ] || continue
  echo "== $(basename "$bin")"
  "$bin" || status=1
done
exit $status
