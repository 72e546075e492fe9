#!/usr/bin/env bash
# The frame budget: builds bench_frame and runs it headless (10, 50, 200, 800 villagers), then
# with the renderer on under Xvfb (Mesa's software renderer) for the CPU time of building the
# draw lists. Prints the benchmark's key=value lines, then a table.
#   scripts/bench_frame.sh [--frames N] [--villagers 10,50,200,800] [--no-render]
# BUILD_DIR picks the build folder (default build/). The render run needs xvfb-run; without it
# SDL's offscreen driver is used.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
frames=1200
villagers=10,50,200,800
render=1
while [ $# -gt 0 ]; do
    case "$1" in
        --frames) frames="$2"; shift 2 ;;
        --villagers) villagers="$2"; shift 2 ;;
        --no-render) render=0; shift ;;
        *) echo "usage: $0 [--frames N] [--villagers LIST] [--no-render]" >&2; exit 2 ;;
    esac
done

cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target bench_frame >/dev/null
bench="$build/bench_frame"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

export SDL_AUDIODRIVER=dummy
"$bench" --villagers "$villagers" --frames "$frames" | tee -a "$out"
if [ "$render" = 1 ]; then
    if command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x720x24" "$bench" --render --villagers "$villagers" --frames "$frames" | tee -a "$out"
    else
        SDL_VIDEODRIVER=offscreen "$bench" --render --villagers "$villagers" --frames "$frames" | tee -a "$out"
    fi
fi

# One row a case: the figures the budget is judged by.
awk '
    function get(k,   i, kv) { for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == k) return kv[2] } return "-" }
    BEGIN { printf "\n%-8s %9s %10s %10s %12s %11s %8s %12s\n", "case", "villagers", "median_ms", "p99_ms", "allocs_med", "allocs_mean", "rss_mb", "build_ms" }
    /^case=/ { printf "%-8s %9s %10s %10s %12s %11s %8s %12s\n", get("case"), get("villagers"), get("median_ms"), get("p99_ms"),
               get("allocs_median"), get("allocs_mean"), get("rss_mb"), get("build_median_ms") }
' "$out"
