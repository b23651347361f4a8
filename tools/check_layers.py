#!/usr/bin/env python3
"""Fails on an #include "host/..." under host/ that crosses between host
directories by an arrow docs/layers.md does not allow.

Usage: check_layers.py REPO_ROOT
A directory is the path under host/ ("core", "platform/sdl"); the files
directly in host/ (api.h, host.h) are ".". Every directory may include its own
files. The allowed arrows are the rows of the table in docs/layers.md between
the markers <!-- layers:begin --> and <!-- layers:end -->:
| from | may include |, the second cell a comma-separated list.
"""
import os
import re
import sys

INCLUDE = re.compile(r'\s*#\s*include\s*"host/([^"]+)"')

# Arrows allowed for now although the table refuses them, as (from, to) pairs.
TEMPORARY = set()


def read_rules(path):
    text = open(path, encoding="utf-8").read()
    m = re.search(r"<!-- layers:begin -->(.*?)<!-- layers:end -->", text, re.S)
    if not m:
        sys.exit(f"{path}: no table between <!-- layers:begin --> and <!-- layers:end -->")
    rules = {}
    for n, line in enumerate(m.group(1).splitlines()):
        cells = [c.strip().strip("`") for c in line.strip().strip("|").split("|")]
        if len(cells) != 2 or not cells[0] or set(cells[0]) <= set("-: ") or cells[0] == "from":
            continue
        rules[cells[0]] = {c.strip().strip("`") for c in cells[1].split(",") if c.strip() and c.strip() != "-"}
    return rules


def directory(rel):
    d = os.path.dirname(rel)
    return d if d else "."


def shown(d):
    return "host/" if d == "." else f"host/{d}/"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    rules = read_rules(os.path.join(root, "docs", "layers.md"))
    faults = []
    # The table itself must have no loop, or "nothing points up" is untrue.
    def loop_from(start, at, seen):
        for nxt in rules.get(at, ()):
            if nxt == start:
                return seen + [nxt]
            if nxt not in seen:
                found = loop_from(start, nxt, seen + [nxt])
                if found:
                    return found
        return None
    for d in sorted(rules):
        cycle = loop_from(d, d, [d])
        if cycle:
            faults.append("docs/layers.md: the arrows loop: " + " -> ".join(cycle))
            break
    host = os.path.join(root, "host")
    for base, _, files in sorted(os.walk(host)):
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(base, f)
            src = directory(os.path.relpath(path, host))
            for n, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                dst = directory(m.group(1))
                if dst == src or (src, dst) in TEMPORARY:
                    continue
                if src not in rules:
                    faults.append(f"{os.path.relpath(path, root)}:{n}: {shown(src)} has no row in docs/layers.md")
                elif dst not in rules[src]:
                    allowed = ", ".join(shown(d) for d in sorted(rules[src])) or "nothing"
                    faults.append(f"{os.path.relpath(path, root)}:{n}: {shown(src)} may not include "
                                  f"host/{m.group(1)}; docs/layers.md allows {allowed}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
