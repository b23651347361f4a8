#!/usr/bin/env bash
# Builds the game for the browser:
#
#   tools/web/build.sh [BUILD_DIR]       (default build-web)
#
# 1. the wasm libraries, once, into the cache outside the repo (build_deps.sh);
# 2. the game with Debian's emscripten (BUILD_DIR/raw/brickling.js, .wasm);
# 3. scenes, pictures, sounds and font packed into BUILD_DIR/raw/brickling.data;
# 4. the page, its service worker, manifest and icons, the game files under
#    hashed names and precompressed, in BUILD_DIR/site (make_site.py).
# Serve BUILD_DIR/site over http (tools/web/serve.py) and open index.html.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
out=${1:-$repo/build-web}
jobs=${JOBS:-4}
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

prefix=$(bash "$here/build_deps.sh" | tail -1)
[[ -d $prefix/lib ]] || { echo "tools/web/build.sh: the wasm libraries did not build" >&2; exit 1; }

mkdir -p "$out"
if [[ ! -f $out/build.ninja ]] || ! grep -q "BRICKLING_WEB_PREFIX:PATH=$prefix\$" "$out/CMakeCache.txt" 2>/dev/null; then
  emcmake cmake -S "$here" -B "$out" -G Ninja -DBRICKLING_WEB_PREFIX="$prefix" >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log" >&2; exit 1; }
fi
cmake --build "$out" -j "$jobs"

site=$out/site
python3 "$here/make_site.py" "$out/raw" "$repo/assets/art" "$site" --cache "$out/site-cache"
echo "tools/web/build.sh: built $site"
for f in "$site"/brickling-*.{wasm,js,data} "$site"/stages-*.data "$site/index.html"; do
  [[ -f $f ]] || { echo "tools/web/build.sh: $f is missing" >&2; exit 1; }
  br=$f.br; [[ -f $br ]] || br=$f
  printf '  %-28s %9d bytes  %9d brotli\n' "$(basename "$f")" "$(stat -c %s "$f")" "$(stat -c %s "$br")"
done
