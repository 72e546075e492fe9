#!/usr/bin/env bash
# Builds the whole tree and its tests with clang against LLVM's libc++, warnings as errors,
# and runs every test. GoogleTest is built in the build tree from Debian's source package (its
# prebuilt libraries are for libstdc++); the benchmarks are left out (likewise prebuilt).
#   JOBS=N   parallel jobs for the build and the tests (default: every core)
#   BUILD_DIR=DIR  (default: build-clang)
set -euo pipefail
. "$(dirname "$0")/packages.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-clang}"
jobs="${JOBS:-$(nproc)}"
"$root/scripts/setup.sh"

PACKAGES=(clang libc++-dev libc++abi-dev googletest)
ensure_packages test-clang "${PACKAGES[@]}"

start=$SECONDS
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DALDEIA_LIBCXX=ON -DALDEIA_BENCH=OFF -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build "$build" --parallel "$jobs"
echo "test-clang: built in $((SECONDS - start)) s"
cd "$build"
# The fuzz run builds its own clang tree and is run by the main suite.
SDL_AUDIODRIVER=dummy ctest --output-on-failure --parallel "$jobs" --timeout 600 -E '^fuzz_loaders$'
echo "test-clang: done in $((SECONDS - start)) s"
