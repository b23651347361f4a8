#!/usr/bin/env python3
"""Lays out the site a static host serves, from what the wasm build made:

    tools/web/make_site.py RAW_DIR ART_DIR SITE_DIR [--cache DIR]

RAW_DIR holds brickling.js/.wasm/.data/.data.js, stages.data/.data.js and the page's files
(index.html, sw.js, manifest.webmanifest). In SITE_DIR:

- the game files under names with their content's hash
  (brickling-0123456789.wasm): a host may keep them for a year;
- index.html and sw.js with those names and the build's version filled in,
  so a new build's service worker replaces the old cache;
- icons rendered from the game's SVG art (rsvg-convert);
- a .br and a .gz beside every file worth compressing (brotli -q 11, gzip -9),
  kept in --cache by content so a rebuild compresses only what changed.
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

GAME_FILES = ["brickling.js", "brickling.wasm", "brickling.data", "brickling.data.js", "stages.data", "stages.data.js"]
COMPRESS = (".js", ".wasm", ".data", ".html", ".webmanifest", ".svg", ".json")
# Square icons: (file, size, share of the side the house takes, for Android's
# masks a smaller house inside the safe circle).
ICONS = [("icon-32.png", 32, 0.9), ("icon-180.png", 180, 0.8), ("icon-192.png", 192, 0.8),
         ("icon-512.png", 512, 0.8), ("icon-maskable-512.png", 512, 0.56)]
SKY, GRASS = "#8ed1fc", "#7bc96f"


def die(msg):
    sys.exit(f"make_site: {msg}")


def digest(data):
    return hashlib.sha256(data).hexdigest()


def icon_svg(house_svg, share, rounded):
    """The house from the game's art on its sky and grass, as one SVG."""
    m = re.search(r'<svg[^>]*viewBox="([^"]+)"[^>]*>(.*)</svg>', house_svg, re.S)
    if not m:
        die("the house picture has no viewBox")
    vb, inner = m.group(1), m.group(2)
    _, _, vw, vh = (float(v) for v in vb.split())
    side = 512.0
    w = side * share
    h = w * vh / vw
    x, y = (side - w) / 2, (side - h) / 2 + side * 0.02
    r = 96 if rounded else 0
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">'
            f'<clipPath id="c"><rect width="512" height="512" rx="{r}"/></clipPath><g clip-path="url(#c)">'
            f'<rect width="512" height="512" fill="{SKY}"/>'
            f'<rect y="{y + h * 0.93:.1f}" width="512" height="512" fill="{GRASS}"/>'
            f'<svg x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" viewBox="{vb}">{inner}</svg></g></svg>')


def render(svg_text, size, out, cache):
    key = digest(f"{size}\n{svg_text}".encode())
    cached = os.path.join(cache, "icons", key + ".png")
    if not os.path.exists(cached):
        os.makedirs(os.path.dirname(cached), exist_ok=True)
        src = cached + ".svg"
        with open(src, "w") as f:
            f.write(svg_text)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", cached + ".tmp", src], check=True)
        os.replace(cached + ".tmp", cached)
        os.remove(src)
    shutil.copyfile(cached, out)


def compress(path, cache):
    with open(path, "rb") as f:
        data = f.read()
    key = digest(data)
    for ext, make in ((".br", lambda src, dst: subprocess.run(["brotli", "-q", "11", "-f", "-o", dst, src], check=True)),
                      (".gz", lambda src, dst: open(dst, "wb").write(gzip.compress(data, 9, mtime=0)))):
        cached = os.path.join(cache, "compressed", key + ext)
        if not os.path.exists(cached):
            os.makedirs(os.path.dirname(cached), exist_ok=True)
            make(path, cached + ".tmp")
            os.replace(cached + ".tmp", cached)
        # Only when it saves something: PNG and OGG inside the data barely shrink.
        if os.path.getsize(cached) < len(data) * 0.95:
            shutil.copyfile(cached, path + ext)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("raw")
    ap.add_argument("art")
    ap.add_argument("site")
    ap.add_argument("--cache", default=None)
    a = ap.parse_args()
    cache = a.cache or os.path.join(a.raw, "..", "site-cache")
    if shutil.which("brotli") is None:
        die("brotli is missing (apt-get install brotli)")

    tmp = a.site.rstrip("/") + ".new"
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)

    names, sizes = {}, {}
    hashes = []
    for f in GAME_FILES:
        src = os.path.join(a.raw, f)
        if not os.path.isfile(src):
            die(f"{src} is missing")
        with open(src, "rb") as fh:
            data = fh.read()
        h = digest(data)[:10]
        hashes.append(h)
        stem, ext = f.split(".", 1)
        names[f] = f"{stem}-{h}.{ext}"
        sizes[f] = len(data)
        shutil.copyfile(src, os.path.join(tmp, names[f]))

    with open(os.path.join(a.art, "frame_house.svg")) as f:
        house = f.read()
    for name, size, share in ICONS:
        render(icon_svg(house, share, rounded=not name.startswith("icon-maskable")), size, os.path.join(tmp, name), cache)
    with open(os.path.join(tmp, "favicon.svg"), "w") as f:
        f.write(icon_svg(house, 0.9, rounded=True))

    # Whatever the worker keeps changes the version: the game files, the page's
    # own files and the icons.
    parts = [h.encode() for h in hashes]
    for d, names_in in ((a.raw, sorted(os.listdir(a.raw))), (tmp, sorted(os.listdir(tmp)))):
        for f in names_in:
            full = os.path.join(d, f)
            if os.path.isfile(full) and f not in GAME_FILES and not f.startswith(("brickling-", "stages-")):
                with open(full, "rb") as fh:
                    parts.append(f.encode() + b"\0" + fh.read())
    version = digest(b"\0".join(parts))[:10]
    files = {"version": version, "names": names, "sizes": sizes}
    # Everything the game needs to start offline; the page itself as "./".
    precache = ["./", "manifest.webmanifest", "favicon.svg"] + [n for n, _, _ in ICONS] + list(names.values())
    for f in os.listdir(a.raw):
        src = os.path.join(a.raw, f)
        if f in GAME_FILES or not os.path.isfile(src) or f.endswith((".br", ".gz")):
            continue
        with open(src) as fh:
            text = fh.read()
        text = text.replace("@BRICKLING_FILES@", json.dumps(files, sort_keys=True))
        text = text.replace("@BRICKLING_VERSION@", version)
        text = text.replace("@BRICKLING_PRECACHE@", json.dumps(precache))
        with open(os.path.join(tmp, f), "w") as fh:
            fh.write(text)

    for f in os.listdir(tmp):
        if f.endswith(COMPRESS):
            compress(os.path.join(tmp, f), cache)

    # Swapped in whole: a server running on SITE_DIR never serves half a build.
    old = a.site.rstrip("/") + ".old"
    shutil.rmtree(old, ignore_errors=True)
    if os.path.exists(a.site):
        os.replace(a.site, old)
    os.replace(tmp, a.site)
    shutil.rmtree(old, ignore_errors=True)
    print(f"make_site: version {version}")


if __name__ == "__main__":
    main()
