#!/bin/sh
# Every .cpp under src/ is compiled into the build: a folder or file the build files missed fails here.
#   every_source_built.sh SOURCE_DIR COMPILE_COMMANDS_JSON
set -u
src=$1 commands=$2
missing=0
for f in $(find "$src/src" -name '*.cpp' | sort); do
    grep -q "\"file\": \"$f\"" "$commands" || { echo "not built: ${f#"$src"/}"; missing=1; }
done
[ $missing -eq 0 ] && echo "every source under src/ is built"
exit $missing
