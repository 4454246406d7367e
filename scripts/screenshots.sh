#!/usr/bin/env bash
# Runs every screenshot program of a build into <build>/screenshots (offscreen, against the
# in-process simulator): one PNG per window state.
set -euo pipefail
build=${1:-build}
out="$build/screenshots"
mkdir -p "$out"
export VEXMUND_NET_GUARD=loopback QT_QPA_PLATFORM=offscreen
status=0
for program in main_window_screens upgrade_screens label_screens video_screens editor_screens batch_screens; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "screenshots: $build/bin/$program is not built" >&2
    status=1
    continue
  fi
  "$build/bin/$program" "$out" || status=1
done
exit $status
