#!/usr/bin/env bash
# Starts the camera simulator with the default fleet and runs the tool against it in lab
# mode. With a display the window stays open until it is closed; without one the tool runs
# under Xvfb, writes build/demo/main-window.png once the first search and its logins are done,
# and exits.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/$build/bin"
export VEXMUND_NET_GUARD=loopback

for program in camsim vexmund; do
  if [ ! -x "$bin/$program" ]; then
    echo "demo: $bin/$program is not built" >&2
    exit 1
  fi
done

mkdir -p "$root/$build/demo"
work=$(mktemp -d)
trap 'kill $sim_pid 2>/dev/null || true; wait $sim_pid 2>/dev/null || true; rm -rf "$work"' EXIT

# The simulator stops by itself after an hour at the latest.
"$bin/camsim" --listen 127.0.0.1:0 --duration 3600 > "$work/camsim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 1 100); do
  address=$(sed -n 's/^ready \(.*\)$/\1/p' "$work/camsim.out" | head -n1)
  [ -n "$address" ] && break
  sleep 0.1
done
if [ -z "${address:-}" ]; then
  echo "demo: the simulator did not start" >&2
  cat "$work/camsim.out" >&2
  exit 1
fi
echo "demo: camera simulator ready at $address"
export VEXMUND_LAB=$address
# Where "打开设备浏览器" finds the cameras' web pages in the lab.
VEXMUND_LAB_WEB=$(sed -n 's/^web \(.*\)$/\1/p' "$work/camsim.out" | head -n1)
export VEXMUND_LAB_WEB
# Where the search probes for the simulator's ONVIF cameras (WS-Discovery, unicast in the lab).
VEXMUND_ONVIF_LAB=$(sed -n 's/^onvif \(.*\)$/\1/p' "$work/camsim.out" | head -n1)
export VEXMUND_ONVIF_LAB
# The tool's texts follow the system language; the demo shows it as it ships, in Chinese,
# unless VEXMUND_DEMO_LANG names another locale.
tool_env=(env -u LC_ALL -u LC_MESSAGES "LANG=${VEXMUND_DEMO_LANG:-zh_CN.UTF-8}")

if [ -n "${DISPLAY:-}" ]; then
  "${tool_env[@]}" "$bin/vexmund"
else
  shot="$root/$build/demo/main-window.png"
  rm -f "$shot"
  VEXMUND_DEMO_SCREENSHOT="$shot" timeout 300 xvfb-run -a -s "-screen 0 1280x800x24" "${tool_env[@]}" "$bin/vexmund"
  if [ -f "$shot" ]; then
    echo "demo: screenshot written to $shot"
  else
    echo "demo: no screenshot was written" >&2
    exit 1
  fi
fi
