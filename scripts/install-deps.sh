#!/usr/bin/env bash
# Installs the Debian packages that a use of the project needs, only those that are missing.
#   install-deps.sh run    building and running the tool (make demo)
#   install-deps.sh test   and the test suite (make test; the default)
#   install-deps.sh dev    and benchmarks, sanitizers, fuzzing
# The lists are scripts/packages/{run,test,dev}.txt. Runs as root with apt-get, otherwise
# through sudo; waits for a dpkg lock held by another apt instead of failing.
set -euo pipefail

use=${1:-test}
case "$use" in
  run) lists=(run) ;;
  test) lists=(run test) ;;
  dev) lists=(run test dev) ;;
  *) echo "usage: install-deps.sh [run|test|dev]" >&2; exit 2 ;;
esac

here=$(cd "$(dirname "$0")" && pwd)
packages=()
for list in "${lists[@]}"; do
  while read -r line; do
    line=${line%%#*}
    for p in $line; do packages+=("$p"); done
  done < "$here/packages/$list.txt"
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
apt=($sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends)
if ! "${apt[@]}" "${missing[@]}"; then
  $sudo apt-get -o DPkg::Lock::Timeout=600 update
  "${apt[@]}" "${missing[@]}"
fi
