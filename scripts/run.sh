#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window (headless when there is no
# display). Extra arguments go to the game, e.g.
#   scripts/run.sh --headless --frames 600
#   scripts/run.sh --scene Menu --screenshot menu.png --frames 300
# A first argument --xvfb runs it on a virtual 1280x720 display (Xvfb and Mesa), which is how
# screenshots are taken on a machine without a screen:
#   scripts/run.sh --xvfb --scene RenderTest --screenshot rendertest.png --frames 60
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
if [ "${1:-}" = "--xvfb" ]; then
  shift
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$build/aldeia" "$@"
fi
exec "$build/aldeia" "$@"
