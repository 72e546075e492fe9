#!/usr/bin/env bash
# The gallery: the same moments of the game from two builds, as docs/screenshots/before-<moment>.jpg
# and after-<moment>.jpg, each taken on its own virtual display.
#   [BEFORE=<build dir>] [AFTER=<build dir>] scripts/screenshots.sh
# AFTER defaults to build/. With BEFORE unset the existing before-*.jpg are kept, so the after
# pictures can be taken again alone; AFTER=none takes only the before ones. A build dir is the folder holding `aldeia`; the game runs
# from that dir's parent (its own source tree), so an older build reads its own content.
# Moments the game names (`--screenshot-at`) are used where it has them; the others are frames
# of the scripted run (fixed 1/60 s steps from the menu) or a button pressed at a frame.
# The pictures are kept as JPEG (quality 88): the film grain makes a PNG of one frame 2-6 MB.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
ensure_packages screenshots xvfb xauth imagemagick

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/screenshots"
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
prefs="$(mktemp -d)"
trap 'rm -rf "$prefs"' EXIT

# Frames of the scripted run at which a moment with no name comes, found by looking, for each
# build (its scripted player's timing differs a little): the shot that kills the first villager
# met (its muzzle flash and the blood), the explosive grenade in the first wave. Override them if
# the scripted run changes.
BEFORE_SHOT_FRAME=${BEFORE_SHOT_FRAME:-1204}
AFTER_SHOT_FRAME=${AFTER_SHOT_FRAME:-1206}
BEFORE_GRENADE_FRAME=${BEFORE_GRENADE_FRAME:-6052}
AFTER_GRENADE_FRAME=${AFTER_GRENADE_FRAME:-6058}

# shot BUILD_DIR FILE SIZE ARGS...: one run of the game on its own virtual screen, with fresh
# preferences (the player's own settings must not change the picture).
shot() {
    local dir="$1" file="$2" size="$3"
    shift 3
    local w="${size%x*}" h="${size#*x}"
    local own="$prefs/$(basename "$file").json"
    rm -f "$file" "$own"
    (cd "$dir/.." && timeout 900 xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$dir/aldeia" --mute --size "$size" \
        --prefs "$own" "$@" >/dev/null 2>&1) || true
    if [[ -s "$file" ]]; then
        convert "$file" -quality 88 "${file%.png}.jpg" && rm -f "$file"
        echo "wrote ${file%.png}.jpg"
    else
        echo "missing $file (the build could not show it)" >&2
    fi
}

# moment BUILD_DIR NAME FILE [SIZE]: the scripted run, written when it first reaches NAME.
moment() {
    local dir="$1" name="$2" file="$3" size="${4:-1280x720}"
    shot "$dir" "$file" "$size" --autoplay --screenshot-at "$name=$file"
}

# frame BUILD_DIR N FILE [ARGS...]: the scripted run's frame N.
frame() {
    local dir="$1" n="$2" file="$3"
    shift 3
    shot "$dir" "$file" 1280x720 --autoplay --frames "$n" --screenshot "$file" "$@"
}

side() {
    local name="$1" dir
    dir="$(cd "$2" && pwd)"
    [[ -x "$dir/aldeia" ]] || { echo "no aldeia in $dir" >&2; exit 1; }
    local p="$out/$name" shot_frame grenade_frame
    if [[ "$name" == before ]]; then
        shot_frame=$BEFORE_SHOT_FRAME grenade_frame=$BEFORE_GRENADE_FRAME
    else
        shot_frame=$AFTER_SHOT_FRAME grenade_frame=$AFTER_GRENADE_FRAME
    fi
    # Each picture is a run of its own: they go side by side, each on its own virtual display.
    shot "$dir" "$p-menu.png" 1280x720 --scene Menu --frames 300 --screenshot "$p-menu.png" &
    # The pause screen's outfit chooser, opened with the menu button once the village has come.
    frame "$dir" 660 "$p-outfits.png" --press HUD/Todas/BotaoMenu@600 &
    frame "$dir" 600 "$p-village.png" &
    moment "$dir" laser "$p-laser.png" &
    # A build whose scripted run names the shot and the blast is shown them when they are in
    # view; an older one at the frames found by looking.
    if "$dir/aldeia" --help 2>&1 | grep -q "shot, blast"; then
        moment "$dir" shot "$p-shot.png" &
        moment "$dir" blast "$p-grenade.png" &
    else
        frame "$dir" "$shot_frame" "$p-shot.png" &
        frame "$dir" "$grenade_frame" "$p-grenade.png" &
    fi
    wait
    moment "$dir" laser "$p-hud-2400x1080.png" 2400x1080 &
    moment "$dir" laser "$p-hud-2048x1536.png" 2048x1536 &
    moment "$dir" case "$p-case.png" &
    moment "$dir" chainsaw "$p-chainsaw.png" &
    moment "$dir" gameover "$p-gameover.png" &
    wait
}

if [[ -n "${BEFORE:-}" ]]; then side before "$BEFORE"; fi
[[ "${AFTER:-}" == none ]] || side after "${AFTER:-$root/build}"
du -ch "$out"/*.jpg | tail -1
