#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time over the corpus.
#   scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-20}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DALDEIA_FUZZ=ON -DALDEIA_TESTS=OFF -DALDEIA_BENCH=OFF \
  -DALDEIA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build" --parallel "$(nproc)" --target $targets
status=0
for t in $targets; do
  corpus="$root/fuzz/corpus/${t#fuzz_}"
  work="$build/corpus-${t#fuzz_}"
  mkdir -p "$work" "$build/artifacts"
  echo "fuzz: $t for ${secs}s"
  if ! "$build/fuzz/$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/" \
       -print_final_stats=1 "$work" "$corpus" 2>"$build/$t.log"; then
    echo "fuzz: $t FAILED (see $build/$t.log)"; tail -40 "$build/$t.log"; status=1
  fi
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/$t.log" | tail -2 || true
done
exit $status
