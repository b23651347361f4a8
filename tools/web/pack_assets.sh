#!/usr/bin/env bash
# Lays out what the web build packs into its data file:
#
#   tools/web/pack_assets.sh SRC_ASSETS MEDIA FONT PACK_DIR REST_DIR
#
#   PACK/scenes/*.json       the scene files and the build table, as they are
#   PACK/scenes/prefabs/     the prefabs scenes add at run time (the grown-ups' gate)
#   PACK/art/*.png           pictures built by tools/build_assets.sh into MEDIA
#   PACK/sounds/*.ogg        its WAV sounds as OGG Vorbis: a tenth of the download
#   PACK/sounds/lengths.txt  for a page whose browser has no audio
#   PACK/fonts/NAME          the font
#
# Pictures and sounds that neither the menu, the loading screen nor a prefab
# names then move to REST_DIR, laid out alike: the page fetches them once the
# menu is on the screen.
#
# OGG files are kept in MEDIA/ogg and remade only when their WAV is newer.
set -euo pipefail
[[ $# -eq 5 ]] || { echo "usage: $0 SRC_ASSETS MEDIA FONT PACK_DIR REST_DIR" >&2; exit 2; }
src=${1%/} media=${2%/} font=$3 pack=${4%/} rest=${5%/}
die() { echo "pack_assets: $*" >&2; exit 1; }
[[ -f $font ]] || die "no font at $font (apt-get install fonts-comic-neue, or set BRICKLING_WEB_FONT)"
command -v sox >/dev/null || die "sox is missing"

rm -rf "$pack"
mkdir -p "$pack/scenes/prefabs" "$pack/art" "$pack/sounds" "$pack/fonts" "$media/ogg"
shopt -s nullglob
cp "$src"/scenes/*.json "$pack/scenes/"
cp "$src"/scenes/prefabs/*.json "$pack/scenes/prefabs/"
cp "$media"/art/*.png "$pack/art/"
cp "$media/sounds/lengths.txt" "$pack/sounds/"
cp "$font" "$pack/fonts/"

for wav in "$media"/sounds/*.wav; do
  ogg="$media/ogg/$(basename "$wav" .wav).ogg"
  if [[ ! -e $ogg || $wav -nt $ogg ]]; then
    # Quality 4 keeps speech clear; the clips are mono already.
    # -R: the same bytes on every build (a fixed stream serial), so the hashed
    # name of the data package changes only when its content does.
    (sox -R "$wav" -C 4 "$ogg.tmp.ogg" && mv -f "$ogg.tmp.ogg" "$ogg") || die "$wav: cannot make OGG"
  fi
  cp "$ogg" "$pack/sounds/"
done
for ogg in "$media"/ogg/*.ogg; do
  [[ -e $media/sounds/$(basename "$ogg" .ogg).wav ]] || rm -f "$ogg"
done

# Every string in the first scenes that names a picture or a sound keeps it here.
rm -rf "$rest"
python3 - "$src/scenes" "$pack" "$rest" <<'PY'
import json, os, shutil, sys
scenes, pack, rest = sys.argv[1:]
names = set()
def walk(v):
    if isinstance(v, str): names.add(v)
    elif isinstance(v, list): [walk(x) for x in v]
    elif isinstance(v, dict): [walk(x) for x in v.values()]
firsts = ["mainmenu.json", "loading.json"] + ["prefabs/" + f for f in os.listdir(os.path.join(scenes, "prefabs"))]
for f in firsts:
    with open(os.path.join(scenes, f)) as fh:
        walk(json.load(fh))
for folder in ("art", "sounds"):
    os.makedirs(os.path.join(rest, folder), exist_ok=True)
    for f in sorted(os.listdir(os.path.join(pack, folder))):
        stem, ext = os.path.splitext(f)
        if ext in (".png", ".ogg") and stem not in names:
            shutil.move(os.path.join(pack, folder, f), os.path.join(rest, folder, f))
PY
