#!/usr/bin/env python3
"""Writes the keys-only and taps-only walks from walk.play.

  tools/help_walks.py tests/playtests/walk.play keys > tests/playtests/walk_keys.play
  tools/help_walks.py tests/playtests/walk.play taps > tests/playtests/walk_taps.play

Keys: each tap is Enter (Tab first to reach a choice that is not the first);
each press-drag-release is two Enters, one to lift the piece and one to place
it. Taps: each press-drag-release is a tap on the piece and one on its place.
The waits of the walk stay, and its holds become waits: the help holds the
piece itself until its step is done.
"""
import sys

# A tap on a choice other than the first thing to do: how many Tabs reach it.
TABS = {"house2": 2, "home": 2}


def convert(src, mode):
    out = ["# Made by tools/help_walks.py from walk.play (%s only): do not edit by hand." % mode]
    i = 0
    last_press = None
    while i < len(src):
        line = src[i]
        w = line.split()
        if i == 0 and line.startswith("#"):
            i += 1
            continue
        if not w:
            out.append(line)
        elif w[0] == "tap":
            last_press = None
            if mode == "keys":
                out += ["key tab"] * TABS.get(w[1], 0) + ["key enter", "frames 6"]
            else:
                out.append(line)
        elif w[0] == "press":
            piece, place, waits, j = w[1], None, [], i + 1
            while j < len(src) and src[j].split() and (src[j].split()[0] in ("drag", "hold", "release", "until-log") or src[j].startswith("#")):
                ww = src[j].split()
                if ww[0] == "drag":
                    place = ww[1:3] if len(ww) == 4 else [ww[1]]
                elif ww[0] == "hold":
                    waits.append("wait " + ww[1])
                elif ww[0] == "until-log" or src[j].startswith("#"):
                    waits.append(src[j])
                j += 1
            # The same piece pressed again at once goes on with the step the help still holds.
            if piece != last_press:
                if mode == "keys":
                    out += ["key enter", "key enter", "wait 1"]
                else:
                    out.append("tap " + piece)
                    out += ["press %s %s" % tuple(place), "release"] if len(place) == 2 else ["tap " + place[0]]
                    out.append("wait 1")
            last_press = piece
            out += waits
            i = j
            continue
        elif w[0] in ("drag", "hold", "release"):
            pass
        else:
            if w[0] not in ("until-log", "#"):
                last_press = None if w[0].startswith("until-visible") else last_press
            out.append(line)
        i += 1
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    sys.stdout.write(convert(open(sys.argv[1]).read().splitlines(), sys.argv[2]))
