#!/usr/bin/env bash
# The music, at the volume the scenes play it (0.5, -6 dB), sits 9 to 15 dB
# under the effects' median loudness: clearly under them, yet heard.
set -euo pipefail
dir=$1
rms() { sox "$dir/$1.wav" -n stats 2>&1 | awk '/RMS lev dB/ {print $4}'; }
music=$(awk -v m="$(rms music_menu)" 'BEGIN {print m - 6.02}')
effects=$(for f in boom click pop sparkle thud whoosh firework engine scrub; do rms $f; done | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
gap=$(awk -v e="$effects" -v m="$music" 'BEGIN {print e - m}')
echo "music $music dB, effects' median $effects dB: $gap dB under"
awk -v g="$gap" 'BEGIN {exit !(g >= 9 && g <= 15)}'
