#!/usr/bin/env bash
# Cross-builds the game, its tests and benchmarks for 64-bit ARM Linux (Debian's cross compiler
# and the :arm64 libraries) and runs the tests under qemu-user.
#   JOBS=N        parallel jobs for the build and the tests (default: every core)
#   ARM_TESTS=all|quick
#                 all: the whole suite; quick: the subset below. Default: all with 4 or more
#                 cores, quick with fewer (the whole suite under qemu does not fit a 2-core CI).
#   BUILD_DIR=DIR (default: build-arm64)
set -euo pipefail
. "$(dirname "$0")/packages.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-arm64}"
jobs="${JOBS:-$(nproc)}"
"$root/scripts/setup.sh"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "test-arm: adding the arm64 architecture"
  $SUDO dpkg --add-architecture arm64
fi
PACKAGES=(crossbuild-essential-arm64 qemu-user
  libsdl2-dev:arm64 libepoxy-dev:arm64 libbullet-dev:arm64 librecast-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
  libgl1-mesa-dri:arm64 libegl-mesa0:arm64 libglx-mesa0:arm64)
ensure_packages test-arm "${PACKAGES[@]}"

start=$SECONDS
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" >/dev/null
cores=$(nproc)
mode="${ARM_TESTS:-$([ "$cores" -ge 4 ] && echo all || echo quick)}"
# The quick set's folders; with it only their test programs and the game are built (the game
# for the tests that start it), not the benchmarks and the other folders' programs.
quick_folders=(platform physics navigation animation audio world inventory ui video render)
if [ "$mode" = quick ]; then
  cmake --build "$build" --parallel "$jobs" --target aldeia "${quick_folders[@]/#/tests_}"
else
  cmake --build "$build" --parallel "$jobs"
fi
echo "test-arm: built in $((SECONDS - start)) s"
# The fuzz run is a host clang build of its own: nothing of ARM in it. qemu-user takes the
# heap's large-page advice and does nothing with it (no pages move, the kernel is the host's),
# so the large-page tests can only be run on an ARM kernel; their page arithmetic for 4, 16 and
# 64 KB pages is tested here (PageGeometry).
# The two multisampling frames end in a segmentation fault under qemu-user (inside the
# emulated run of Mesa's software renderer; the desktop and the ES runs of the same frames pass).
# The shipped navigation mesh is baked by the host's tree (a cross build cannot run its tool);
# Debian's arm64 Recast rounds its own way, so a mesh built here need not equal it byte for byte:
# whether it is stale is the host's check, and every village test here still loads it.
exclude='^fuzz_loaders$|^HeapPagesTest\.|^ShippedMesh\.TheVillageLoadsTheMeshItsSceneBuilds$|^RenderFrameTest\.(MultisamplingSmoothsASlantedEdge|QualitySettingsChangeTexturesAnisotropyAndMultisampling)$'
select=()
if [ "$mode" = quick ]; then
  # What differs on ARM: byte and char handling in the loaders, the heap's pages, the physics,
  # navigation, animation and audio arithmetic, shaders on Mesa. Left out: the village plays
  # (reliability, autoplay, enemies, combat, player, content, menus), which run the same code
  # as these at length.
  select=(-L "^($(IFS='|'; echo "${quick_folders[*]}"))\$")
  # Whole frames of the village drawn by Mesa's software renderer under emulation take one to
  # over three minutes each (the ES screens, a hurt player's frame, the context rebuilt, the
  # atmosphere's frames); what they check is the same code on every processor and the main suite
  # runs it. The render folder's other tests (shaders, textures, meshes, single frames) stay.
  exclude="$exclude|^EsScreens\.|^EffectsFrameTest\.|^ContextLoss\.|^AtmosphereFrameTest\."
fi
echo "test-arm: running the $mode suite under qemu-aarch64 ($jobs jobs)"
cd "$build"
export SDL_AUDIODRIVER=dummy
# Tests that start the game start it under the emulator too.
ALDEIA_TEST_EMULATOR="$(command -v qemu-aarch64)"
export ALDEIA_TEST_EMULATOR
ctest --output-on-failure --parallel "$jobs" --timeout 1200 -E "$exclude" "${select[@]}"
echo "test-arm: done in $((SECONDS - start)) s"
