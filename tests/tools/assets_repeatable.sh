#!/usr/bin/env bash
# The noisy sound recipes, built twice into two folders, give the same bytes:
# a build that differs from the last one can clip where the last did not.
set -euo pipefail
repo=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/brickling_assets_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/sounds"
for f in "$repo"/assets/sounds/*.sox; do
  grep -qE 'noise|dither' "$f" && cp "$f" "$work/src/sounds/"
done
ls "$work/src/sounds"/*.sox >/dev/null  # at least one noisy recipe
for out in a b; do bash "$repo/tools/build_assets.sh" "$work/src" "$work/$out" >/dev/null; done
diff -r "$work/a" "$work/b"
