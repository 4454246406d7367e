#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while, on a copy of its seed corpus.
# Crashing inputs are written to build-fuzz/crashes/<target>/; keep them as regression
# seeds in tests/corpus/<target>/. An input that runs longer than FUZZ_TIMEOUT seconds
# (default 10) or makes the process use more than FUZZ_RSS_LIMIT_MB (default 2048; a single
# allocation above FUZZ_MALLOC_LIMIT_MB, default 512) is a fault as well: a cost that grows out
# of proportion with the input, or a queue without a bound.
set -euo pipefail
build=$1
seconds=${2:-60}
timeout=${FUZZ_TIMEOUT:-10}
rss_limit=${FUZZ_RSS_LIMIT_MB:-2048}
malloc_limit=${FUZZ_MALLOC_LIMIT_MB:-512}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work="$build/fuzz-work/$name"; crashes="$build/crashes/$name"
  mkdir -p "$work" "$crashes"
  [ -d "$root/tests/corpus/$name" ] && cp -n "$root/tests/corpus/$name"/* "$work"/ 2>/dev/null || true
  echo "== $name ($seconds s)"
  if ! "$bin" -max_total_time="$seconds" -timeout="$timeout" -report_slow_units=2 -rss_limit_mb="$rss_limit" \
       -malloc_limit_mb="$malloc_limit" -artifact_prefix="$crashes/" "$work"; then
    status=1
  fi
done
exit $status
