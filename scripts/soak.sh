#!/usr/bin/env bash
# The long soak: the village played by the scripted player for an hour of game time (or the
# minutes given) under AddressSanitizer and UndefinedBehaviorSanitizer, with the fifty restarts
# and the frame-rate comparison in the same sanitized run. Prints the table of counts per minute.
#   scripts/soak.sh [game minutes, default 60]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes="${1:-60}"
build="${SOAK_BUILD_DIR:-$root/build-asan}"
cmake -S "$root" -B "$build" -G Ninja -DALDEIA_SANITIZE=ON -DALDEIA_BENCH=OFF >/dev/null
cmake --build "$build" --parallel 4 --target tests_reliability
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
cd "$root"
ALDEIA_SOAK_MINUTES="$minutes" "$build/tests_reliability"
