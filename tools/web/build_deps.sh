#!/usr/bin/env bash
# Builds the wasm libraries the web build links: SDL2, SDL2_image (stb backend),
# SDL2_mixer (WAV, and OGG through stb), FreeType and SDL2_ttf, static, from
# Debian's own source packages (apt-get source), with Debian's emscripten.
#
#   tools/web/build_deps.sh            prints the install prefix on its last line
#
# Everything goes to a cache folder outside the repository:
#   BRICKLING_WEB_CACHE (default $XDG_CACHE_HOME/brickling-web or ~/.cache/brickling-web)
#     src/      unpacked source packages
#     build/    one build folder per library
#     prefix/   the installed libraries and headers (what the game links)
# The prefix is rebuilt only when this script or a source package version changes.
set -euo pipefail

cache=${BRICKLING_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/brickling-web}
jobs=${JOBS:-4}
self=$(readlink -f "${BASH_SOURCE[0]}")
prefix=$cache/prefix
die() { echo "build_deps: $*" >&2; exit 1; }

for tool in emcmake emmake emcc cmake ninja apt-get dpkg-source sha256sum; do
  command -v "$tool" >/dev/null 2>&1 || die "'$tool' is missing (run tools/web/setup.sh)"
done

# Source package -> the library it gives.
packages=(libsdl2 freetype libsdl2-image libsdl2-mixer libsdl2-ttf)

# The key of the prefix: this script and the versions apt would hand out now.
versions=()
for p in "${packages[@]}"; do
  v=$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ {print $2; exit}')
  [[ -n $v ]] || die "no source package '$p' (is there a deb-src line? run tools/web/setup.sh)"
  versions+=("$p=$v")
done
# Only the build steps below the marker line count, not this preamble.
key=$( { sed -n '/^# -- build steps --$/,$p' "$self" | sha256sum | cut -d' ' -f1; printf '%s\n' "${versions[@]}"; emcc --version | sed -n 1p; } | sha256sum | cut -d' ' -f1)
if [[ -f $prefix/.key && $(cat "$prefix/.key") == "$key" ]]; then
  echo "build_deps: up to date in $prefix"
  echo "$prefix"
  exit 0
fi

# -- build steps --
mkdir -p "$cache/src" "$cache/build"
rm -rf "$prefix"
mkdir -p "$prefix"

# Unpacks one source package (with Debian's patches) and prints its folder.
fetch() {
  local pkg=$1 ver=$2 dir
  dir="$cache/src/$pkg-$ver"
  if [[ ! -f $dir/.unpacked ]]; then
    rm -rf "$dir" "$cache/src/tmp-$pkg"
    mkdir -p "$cache/src/tmp-$pkg"
    (cd "$cache/src/tmp-$pkg" && apt-get source -qq "$pkg=$ver" >/dev/null 2>&1) ||
      (cd "$cache/src/tmp-$pkg" && apt-get source "$pkg=$ver") >&2 || die "apt-get source $pkg failed"
    local top
    top=$(find "$cache/src/tmp-$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)
    [[ -n $top ]] || die "apt-get source $pkg unpacked nothing"
    mv "$top" "$dir"
    rm -rf "$cache/src/tmp-$pkg"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# emscripten's optimiser needs Debian's acorn, which node does not look for by itself.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
# Size first: the game is downloaded on a phone. Only the build type's flags
# carry -Oz: configure checks link test programs, and optimised links are slow.
common=(-G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_C_FLAGS_MINSIZEREL="-Oz -DNDEBUG"
        -DCMAKE_CXX_FLAGS_MINSIZEREL="-Oz -DNDEBUG" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

build() {
  local name=$1 src=$2; shift 2
  local b="$cache/build/$name"
  echo "build_deps: building $name" >&2
  rm -rf "$b"
  emcmake cmake -S "$src" -B "$b" "${common[@]}" "$@" >"$b.log" 2>&1 || { tail -40 "$b.log" >&2; die "$name: configure failed"; }
  cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 || { tail -40 "$b.log" >&2; die "$name: build failed"; }
  cmake --install "$b" >>"$b.log" 2>&1 || { tail -40 "$b.log" >&2; die "$name: install failed"; }
}

ver() { local p; for p in "${versions[@]}"; do [[ ${p%%=*} == "$1" ]] && echo "${p#*=}"; done; }

# The game needs video, events, audio, timers; none of the device subsystems.
build SDL2 "$(fetch libsdl2 "$(ver libsdl2)")" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_FILESYSTEM=ON -DSDL_LOCALE=OFF -DSDL_MISC=ON
build freetype "$(fetch freetype "$(ver freetype)")" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build SDL2_image "$(fetch libsdl2-image "$(ver libsdl2-image)")" \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_JPG_SAVE=OFF
build SDL2_mixer "$(fetch libsdl2-mixer "$(ver libsdl2-mixer)")" \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
build SDL2_ttf "$(fetch libsdl2-ttf "$(ver libsdl2-ttf)")" \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

printf '%s\n' "${versions[@]}" >"$prefix/versions.txt"
echo "$key" >"$prefix/.key"
echo "build_deps: installed in $prefix"
echo "$prefix"
