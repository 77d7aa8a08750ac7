#!/bin/sh
# The game code reaches the platform only through host interfaces: no folder of it includes an SDL, GL, EGL or
# OpenAL header, so it builds for any platform the backends are written for.
#   game_code_has_no_platform_headers.sh SOURCE_DIR
set -u
src=$1
found=0
for dir in src/flow src/missions src/view src/npc src/interaction src/story src/ambient src/host/framework src/host/core; do
    [ -d "$src/$dir" ] || continue
    hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL|GLES|GL/|EGL|AL/)' "$src/$dir")
    [ -n "$hits" ] && { printf '%s\n' "$hits" | sed "s|^$src/||"; found=1; }
done
[ $found -eq 0 ] && echo "no platform header in the game code"
exit $found
