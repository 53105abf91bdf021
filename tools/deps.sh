#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# `deps.sh fuzz` also installs what the asan and fuzz presets need (clang's sanitizer runtimes and
# libFuzzer).
set -euo pipefail
packages=(
  build-essential clang cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  nlohmann-json3-dev libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  libvorbis-dev librsvg2-bin sox vorbis-tools ffmpeg fonts-quicksand
  libegl1 libegl-mesa0 libgl1-mesa-dri libgles2
)
if [ "${1:-}" = "fuzz" ]; then
  packages+=(libclang-rt-14-dev)
fi
# The budget benchmark's window figures (bench/budget) run on a virtual X server.
if [ "${1:-}" = "bench" ]; then
  packages+=(xvfb strace)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "==> All build and test packages are installed."
  exit 0
fi
echo "==> Installing missing packages: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
