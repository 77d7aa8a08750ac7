#!/usr/bin/env bash
# Runs each fuzz target for FUZZ_SECONDS, seeded with the bundled content and the test fixtures.
#
#   fuzz/run.sh BUILD-DIR [TARGET...]     # default: every target; FUZZ_SECONDS (default 60) each
#
# The growing corpus stays in BUILD-DIR/corpus/TARGET between runs; a crash leaves its input in
# BUILD-DIR/crashes/TARGET/ and makes the run fail once every target has had its turn.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: fuzz/run.sh BUILD-DIR [TARGET...]}
shift
seconds=${FUZZ_SECONDS:-60}
targets=("$@")
((${#targets[@]} > 0)) || targets=(scene prefab anim input_script input_bindings config build_list settings_store mesh png)

# Seeds of each target, found again on every run so that new content and fixtures join by themselves.
seeds() {
    local c=$root/content f=$root/tests/fixtures
    case $1 in
    scene) find "$c/scenes" "$f" -path '*/scenes/*.json' -o -name 'broken_scene.json' ;;
    prefab) find "$c/prefabs" "$f" -path '*/prefabs/*.json' ;;
    anim) find "$c/anims" "$f" -path '*/anims/*.json' ;;
    input_script) find "$c/demos" "$f" -path '*/demos/*.json' -o -name 'script_*.json' ;;
    input_bindings) find "$c" "$f" -name 'input.json' ;;
    config) find "$c" "$f" -name 'config.json' -o -path '*/config/*' -type f ;;
    build_list) find "$c" "$f" -name 'build.json' ;;
    settings_store) find "$f" -name '*.db' ;;
    mesh) find "$c/meshes" -name '*.gltf' -o -name '*.glb' ;;
    png) find "$c/textures" "$f" -name '*.png' ;;
    esac
}

# A dictionary for the JSON targets: the syntax, some edge numbers, and every short string their seeds hold
# (keys, component types, references), so that mutations speak the content's words.
dictionary() {
    printf '"%s"\n' '{' '}' '[' ']' ':' ',' 'true' 'false' 'null' '@' 'prefab:' '1e308' '-1' '0.0' '4294967296' '\\u0000'
    seeds "$1" | xargs -r cat 2>/dev/null | grep -aoE '"[][A-Za-z0-9_:@/. +-]{1,32}"' | sort -u | sed 's/"/\\"/g; s/.*/"&"/'
}

scratch=$(mktemp -d -p "$([[ -d /dev/shm ]] && echo /dev/shm || echo "${TMPDIR:-/tmp}")" fieldops-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export FIELDOPS_FUZZ_SCRATCH=$scratch

failed=()
for t in "${targets[@]}"; do
    program=$build/fuzz/fuzz_$t
    [[ -x $program ]] || { echo "fuzz: $program is not built" >&2; exit 2; }
    corpus=$build/corpus/$t
    crashes=$build/crashes/$t
    mkdir -p "$corpus" "$crashes"
    while IFS= read -r seed; do
        cp "$seed" "$corpus/seed-$(sha1sum <"$seed" | cut -c1-16)"
    done < <(seeds "$t")
    if [[ $t == settings_store ]]; then
        rm -f "$scratch/seed.db"
        "$build/fuzz/settings_store_seed" "$scratch/seed.db"
        cp "$scratch/seed.db" "$corpus/seed-store"
    fi
    dict=()
    if [[ $t != settings_store && $t != png ]]; then # binary inputs get no JSON words
        dictionary "$t" >"$build/corpus/$t.dict"
        dict=(-dict="$build/corpus/$t.dict")
    fi
    echo "== fuzz_$t for ${seconds}s ($(find "$corpus" -type f | wc -l) inputs)"
    # A leak, a sanitizer report, an input slower than 10 s or above 2 GB of memory is a finding.
    if ! "$program" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$crashes/" 2>"$build/fuzz_$t.log"; then
        failed+=("$t")
        # The report with its stack, and where the input went.
        sed -n -E '/^==[0-9]+== ?ERROR/,/^SUMMARY/p; /Test unit written/p' "$build/fuzz_$t.log"
    fi
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+.*DONE' "$build/fuzz_$t.log" || true
done

if ((${#failed[@]} > 0)); then
    echo "fuzz: findings in ${failed[*]} (inputs under $build/crashes, logs in $build/fuzz_*.log)" >&2
    exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, nothing found"
