#!/usr/bin/env bash
# Starts the camera simulator with the default fleet and runs the tool against it (lab mode).
# Filled in as the simulator and the main window land.
set -euo pipefail
build=$1
echo "demo: nothing to run yet in $build"
