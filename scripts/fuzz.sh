#!/usr/bin/env bash
# Runs every fuzz target for a bounded time over its corpus, in the instrumented tree (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, libFuzzer) that scripts/test.sh also runs
# the whole test suite in: configured here only if it does not exist yet.
#   scripts/fuzz.sh [seconds per target, default 20]
#   FUZZ_BUILD_DIR  the instrumented tree (default build-san)
#   JOBS            targets fuzzed at once (default: the cores present)
# Each target's seeds: fuzz/corpus/<name>/ and, for the content readers, the shipped files
# (content/audio for recipes, content/video for clips); a dictionary fuzz/<target>.dict is used
# when present. New inputs found go to <tree>/corpus-<name>/, crashes to <tree>/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-20}"
build="${FUZZ_BUILD_DIR:-$root/build-san}"
jobs="${JOBS:-$(nproc)}"
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:.*clang" "$build/CMakeCache.txt"; then
  echo "fuzz: $build was configured without clang; remove it or set FUZZ_BUILD_DIR" >&2
  exit 2
fi
cmake --preset fuzz -S "$root" -B "$build" >/dev/null
targets=$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build" --parallel "$jobs" --target $targets
mkdir -p "$build/artifacts" "$build/fuzz-status"

seeds_of() {
  local name="${1#fuzz_}"
  [ -d "$root/fuzz/corpus/$name" ] && echo "$root/fuzz/corpus/$name"
  case "$name" in
    recipe) echo "$root/content/audio" ;;
    video) echo "$root/content/video" ;;
  esac
  return 0
}

run_one() {
  local t="$1" name="${1#fuzz_}"
  local work="$build/corpus-$name" dict=()
  mkdir -p "$work"
  [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  local rc=0
  # shellcheck disable=SC2046
  "$build/fuzz/$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$t-" \
    -print_final_stats=1 "${dict[@]}" "$work" $(seeds_of "$t") >"$build/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$build/fuzz-status/$t"
}

echo "fuzz: $(echo $targets | wc -w) targets, ${secs}s each, $jobs at once"
running=0
for t in $targets; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

status=0
for t in $targets; do
  rc="$(cat "$build/fuzz-status/$t" 2>/dev/null || echo 1)"
  runs=$(grep -oE "stat::number_of_executed_units: [0-9]+" "$build/$t.log" | grep -oE "[0-9]+$" || echo "?")
  last=$(grep -E "^#[0-9]+.*cov: " "$build/$t.log" | tail -1 | grep -oE "cov: [0-9]+ ft: [0-9]+ corp: [0-9]+" || echo "cov: ?")
  if [ "$rc" -ne 0 ]; then
    echo "fuzz: $t FAILED (exit $rc, see $build/$t.log)"
    tail -40 "$build/$t.log"
    status=1
  else
    echo "fuzz: $t ok: $runs runs, $last"
  fi
done
exit $status
