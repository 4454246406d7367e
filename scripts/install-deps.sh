#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Runs as root with apt-get, otherwise through sudo.
set -euo pipefail

packages=(
  cmake make g++ pkg-config clang libclang-rt-14-dev
  qt6-base-dev libtinyxml-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev zlib1g-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-liberation zbar-tools libzbar-dev libqrencode-dev poppler-utils
  xvfb xauth
)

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
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
