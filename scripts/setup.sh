#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Tarnwick. Safe to run again.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libenet-dev libsodium-dev angelscript-dev clang libclang-rt-14-dev
  librecast-dev libbullet-dev lld
  libimgui-dev libsdl2-dev libstb-dev libgl1-mesa-dev libgl1-mesa-dri xvfb xauth xdotool x11-apps netpbm fonts-dejavu-core
  b3sum
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
