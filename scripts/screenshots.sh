#!/bin/sh
# Renders the README's screenshots into docs/screenshots/ under a virtual display:
#   scripts/screenshots.sh [BUILD_DIR]    (default build/default)
# Each shot runs the game from a fresh data folder, so only the first mission is open in the mission menu.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/default}/fieldops
out=$root/docs/screenshots
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# shot NAME SCENE FRAMES [INPUT [FLAG...]]: the last of FRAMES frames of SCENE, written to NAME.png; INPUT may
# be "" to give flags without one.
shot() {
    name=$1 scene=$2 frames=$3 input=${4:-}
    shift 3
    if [ $# -gt 0 ]; then shift; fi
    flags="$*"
    set -- --scene "$scene" --frames "$frames" --screenshot "$out/$name.png" --data-dir "$data/$name"
    if [ -n "$input" ]; then set -- "$@" --input "$out/$input"; fi
    # shellcheck disable=SC2086 # the flags are words of their own
    xvfb-run -a -s "-screen 0 1280x720x24" "$game" --content "$root/content" "$@" $flags >/dev/null
    echo "$out/$name.png"
}

shot main-menu level0 30
shot mission-menu MenuLevel 30
# A level fades in from black over its first seconds; by frame 300 its countdown has run a few seconds.
shot level-hud Mission3 300
shot paused Mission1 240 paused.json
shot third-person Mission1 300 third-person.json
# The bundled flow demo (menus, Mission1 won, Mission2 started, back to the main menu), then the mission menu:
# Mission2 is open now.
shot mission-one-won level0 600 mission-one-won.json
# NPCs: the squad trading fire with the compound's guards, health bars over every head; then the brute under
# the player's fire as a hunter from the spawn point closes in.
shot npc-squad-fight Mission5 240
shot npc-brute Mission6 420 npc-brute.json
# The same compound with the debug shapes on: the navigation mesh's edges.
shot debug-navmesh Mission5 200 "" --debug-draw
# Mission3's cabinet: the top drawer pulled out with the gate key in it, the hand icon over the key, the
# gate's locked message still up.
shot drawer-key Mission3 262 drawer-key.json
