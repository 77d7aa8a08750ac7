#!/usr/bin/env bash
# Installs the Debian packages the build needs that are not installed yet.
# Runs on every `make`, so the common case (nothing missing) must stay quick and quiet.
#
#   scripts/install-deps.sh [EXTRA-PACKAGE...]   # extra packages are checked too (e.g. clang-format, or
#                                                # clang and libclang-rt-14-dev for `make fuzz`)
set -euo pipefail

packages=(
    # toolchain
    cmake g++ make pkg-config
    # core: math and scene files
    libglm-dev nlohmann-json3-dev
    # platform services: physics, navigation and the settings store
    libbullet-dev librecast-dev libsqlite3-dev
    # the desktop game: window and input, rendering, UI, images, meshes, sound
    libsdl2-dev libgles-dev libegl-dev libimgui-dev libstb-dev libtinygltf-dev libopenal-dev
    # the UI's typeface (the UI library's own small font stands in where it is missing)
    fonts-dejavu-core
    # pictures under a virtual display (tests, screenshots): Mesa's software renderer on Xvfb
    xvfb xauth libgl1-mesa-dri libegl-mesa0 libglx-mesa0
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
)
packages+=("$@")

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
    [[ $status == ii* ]] || missing+=("$pkg")
done

((${#missing[@]} == 0)) && exit 0

echo "install-deps: installing ${missing[*]}"

sudo=()
if ((EUID != 0)); then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: not root and sudo is not available; install these as root: ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
