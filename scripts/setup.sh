#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing (clang, its runtimes and
# llvm, for llvm-symbolizer, serve the sanitized tree and the fuzz targets).
set -euo pipefail
. "$(dirname "$0")/packages.sh"
PACKAGES=(build-essential cmake ninja-build pkg-config ccache
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 libstb-dev
  fonts-dejavu-core libbullet-dev librecast-dev nlohmann-json3-dev libgtest-dev
  libgmock-dev libbenchmark-dev xvfb xauth clang clang-format libclang-rt-14-dev llvm)
ensure_packages setup "${PACKAGES[@]}"
