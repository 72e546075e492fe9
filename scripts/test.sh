#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, in six stages:
#   format    the sources as .clang-format has them (scripts/format.sh --check)
#   normal    the game's own build (build/): the whole test suite
#   sanitize  a clang tree with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
#             coverage (build-san/): the whole test suite again
#   fuzz      every fuzz target, in that same instrumented tree, for a bounded time
#   clang     clang with libc++, warnings as errors (build-clang/): the whole test suite
#   arm       a 64-bit ARM cross build run under qemu-user (build-arm64/): the whole suite with 4
#             or more cores, a quick set of folders with fewer (scripts/test-arm.sh says which)
# Heavy work scales with the cores present: parallel jobs, and seconds per fuzz target
# (20 s at up to 2 cores, 30 s up to 4, 60 s beyond; targets run side by side, one per core).
#   JOBS=N            parallel jobs (default: the cores present)
#   FUZZ_SECONDS=S    seconds per fuzz target
#   STAGES="..."      which stages run (default: "format normal sanitize fuzz clang arm")
#   BUILD_DIR, SAN_BUILD_DIR  the two trees
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
stages="${STAGES:-format normal sanitize fuzz clang arm}"
build="${BUILD_DIR:-$root/build}"
san="${SAN_BUILD_DIR:-$root/build-san}"
if [ -z "${FUZZ_SECONDS:-}" ]; then
  if [ "$jobs" -le 2 ]; then FUZZ_SECONDS=20; elif [ "$jobs" -le 4 ]; then FUZZ_SECONDS=30; else FUZZ_SECONDS=60; fi
fi
export SDL_AUDIODRIVER=dummy
# A sanitizer's finding fails the test that met it, with a stack.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

"$root/scripts/setup.sh"
times=()
timed() {
  local name="$1" start=$SECONDS
  shift
  echo "test.sh: stage $name ($jobs jobs)"
  "$@"
  times+=("$name $((SECONDS - start))s")
  echo "test.sh: stage $name took $((SECONDS - start))s"
}

normal() {
  cmake --preset release -S "$root" -B "$build" >/dev/null
  cmake --build "$build" --parallel "$jobs"
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)
}

# Tests that measure glibc's allocator itself (its figures, its heap's pages and their pass) cannot hold
# where AddressSanitizer replaces it; everything else runs.
san_excluded='^fuzz_loaders$|^HeapPagesTest\.|^LargePagesInPlay\.|^MemoryInfoTest\.'
sanitize() {
  cmake --preset asan-ubsan -S "$root" -B "$san" >/dev/null
  cmake --build "$san" --parallel "$jobs"
  (cd "$san" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -E "$san_excluded")
}

format() { "$root/scripts/format.sh" --check; }
# (Named so, not after their stage: a function called clang would stand for the compiler here.)
clang_stage() { JOBS="$jobs" "$root/scripts/test-clang.sh"; }
arm_stage() { JOBS="$jobs" "$root/scripts/test-arm.sh"; }

fuzz() { FUZZ_BUILD_DIR="$san" JOBS="$jobs" "$root/scripts/fuzz.sh" "$FUZZ_SECONDS"; }

for s in $stages; do
  case "$s" in
    format | normal | sanitize | fuzz) timed "$s" "$s" ;;
    clang | arm) timed "$s" "${s}_stage" ;;
    *) echo "test.sh: unknown stage '$s'" >&2; exit 2 ;;
  esac
done
echo "test.sh: all passed (${times[*]})"
