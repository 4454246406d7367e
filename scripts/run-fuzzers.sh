#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while, on a copy of its seed corpus.
# Crashing inputs are written to build-fuzz/crashes/<target>/; keep them as regression
# seeds in tests/corpus/<target>/.
set -euo pipefail
build=$1
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work="$build/fuzz-work/$name"; crashes="$build/crashes/$name"
  mkdir -p "$work" "$crashes"
  [ -d "$root/tests/corpus/$name" ] && cp -n "$root/tests/corpus/$name"/* "$work"/ 2>/dev/null || true
  echo "== $name ($seconds s)"
  if ! "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$crashes/" "$work"; then
    status=1
  fi
done
exit $status
