#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing (clang, its runtimes and
# llvm, for llvm-symbolizer, serve the sanitized tree and the fuzz targets).
set -euo pipefail
PACKAGES=(build-essential cmake ninja-build pkg-config ccache
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 libstb-dev
  fonts-dejavu-core libbullet-dev librecast-dev nlohmann-json3-dev libgtest-dev
  libgmock-dev libbenchmark-dev xvfb xauth clang clang-format libclang-rt-14-dev llvm)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
