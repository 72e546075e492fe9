#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game (headless when there is no display).
# Extra arguments go to the game, e.g. scripts/run.sh --headless --frames 600
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
exec "$build/aldeia" "$@"
