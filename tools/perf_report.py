#!/usr/bin/env python3
"""Writes docs/PERFORMANCE.md from the JSON files the benchmarks wrote.

Usage: perf_report.py RESULTS_DIR OUTPUT.md
Every figure is set beside the reference measured in the same run.
"""
import json
import os
import platform
import subprocess
import sys
import time


def load(results, name):
    path = os.path.join(results, name + ".json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def runs(doc, prefix):
    """Benchmarks whose name starts with prefix, by name, skipping aggregates.
    A name run several times (a bench that runs in rounds) gives its median
    run by real time."""
    seen = {}
    if not doc:
        return {}
    for b in doc["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        if b["name"].startswith(prefix):
            seen.setdefault(b["name"], []).append(b)
    out = {}
    for name, bs in seen.items():
        bs.sort(key=lambda b: b["real_time"])
        out[name] = bs[len(bs) // 2]
    return out


def sh(cmd):
    try:
        return subprocess.run(cmd, shell=True, capture_output=True, text=True, timeout=10).stdout.strip()
    except Exception:
        return ""


def machine(doc):
    ctx = doc["context"] if doc else {}
    cpu = sh("lscpu | sed -n 's/^Model name: *//p'") or platform.processor()
    mem = sh("free -g | awk '/Mem:/ {print $2 \" GiB\"}'")
    sdl = sh("pkg-config --modversion sdl2")
    cxx = sh("c++ --version | head -1")
    load = ctx.get("load_avg", [])
    return [
        f"- CPU: {cpu}, {ctx.get('num_cpus', os.cpu_count())} logical cores at {ctx.get('mhz_per_cpu', '?')} MHz",
        f"- Memory: {mem}; kernel {platform.release()}; SDL {sdl}; {cxx}",
        f"- Load average when the run began: {', '.join(f'{x:.1f}' for x in load) if load else 'unknown'}"
        " (a shared machine: other builds ran at the same time)",
        f"- Build: Release (`-O3`), the benchmarks of `bench/`, run by `make bench` on {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}",
    ]


def verdict(ok):
    return "yes" if ok else "**no**"


def fmt(x, unit="", digits=2):
    if x is None:
        return "n/a"
    return f"{x:.{digits}f}{unit}"


def main():
    results, out = sys.argv[1], sys.argv[2]
    startup = load(results, "startup_bench")
    render = load(results, "render_bench")
    mix = load(results, "tween_mix_bench")
    best = load(results, "tween_bench")
    frame = load(results, "host_bench")
    walk = load(results, "playthrough_bench")
    lines = ["# Performance", "",
             "Written by `make bench` (tools/perf_report.py) from the benchmarks in `bench/`; each figure",
             "stands beside its reference, measured in the same run. Goals are figures to beat, not caps.",
             "", "## Machine", ""]
    lines += machine(startup or frame or mix)

    s = runs(startup, "BM_")
    def c(name, key):
        for n, b in s.items():
            if n.split("/")[0] == name:  # BareSdl is not BareSdlTexture
                return b.get(key)
        return None

    lines += ["", "## Start-up and first frame (`bench/startup_bench.cpp`)", "",
              "Each command is timed from its spawn to its exit, start-up included, under one Xvfb",
              "(1280x720, SDL's silent audio driver for both programs); peak memory is the process's",
              "maximum resident set, each command forked from a small launcher (`bench/launch.c`) so",
              "that the bench's own memory is not counted. The first frame's three programs run one",
              "after another in each of 15 rounds, each round starting with the next of them.", "",
              "| Figure | Brickling | Reference (same run) | Goal | Met |", "|---|---|---|---|---|"]
    g, b = c("BM_FirstFrame", "game_median_ms"), c("BM_FirstFrame", "bare_median_ms")
    if g and b:
        lines.append(f"| First frame, `brickling --frames 1`, median (min) | {fmt(g, ' ms', 0)} ({fmt(c('BM_FirstFrame', 'game_min_ms'), ' ms', 0)}) "
                     f"| bare SDL2 window `bench/bare/bare_window.c`: {fmt(b, ' ms', 0)} ({fmt(c('BM_FirstFrame', 'bare_min_ms'), ' ms', 0)}) "
                     f"| at most 1.25x: {fmt(1.25 * b, ' ms', 0)} | {verdict(g <= 1.25 * b)} ({g / b:.2f}x) |")
    gp, bp, pr = (c("BM_FirstFrame", k) for k in ("game_present_median_ms", "bare_present_median_ms", "present_ratio_median"))
    if gp and bp and pr:
        lines.append(f"| First present from the exec (no teardown), median (min) | {fmt(gp, ' ms', 0)} ({fmt(c('BM_FirstFrame', 'game_present_min_ms'), ' ms', 0)}) "
                     f"| bare SDL2 window: {fmt(bp, ' ms', 0)} ({fmt(c('BM_FirstFrame', 'bare_present_min_ms'), ' ms', 0)}) "
                     f"| at most 1.25x, round by round | {verdict(pr <= 1.25)} ({pr:.2f}x, the rounds' median) |")
    gm, bm = c("BM_FirstFrame", "game_peak_MiB"), c("BM_FirstFrame", "bare_peak_MiB")
    if gm and bm:
        lines.append(f"| Window peak memory (first frame) | {fmt(gm, ' MiB', 1)} | bare SDL2 window: {fmt(bm, ' MiB', 1)} "
                     f"| at most 20 MB above | {verdict(gm - bm <= 20 * 1e6 / 2**20)} (+{gm - bm:.1f} MiB) |")
        tm = c("BM_FirstFrame", "texture_peak_MiB")
        if tm:
            lines.append(f"| Window peak memory above the GL driver's fixed cost | {fmt(gm, ' MiB', 1)} "
                         f"| bare window drawing one small texture `bench/bare/bare_texture.c`: {fmt(tm, ' MiB', 1)} "
                         f"(+{tm - bm:.1f} MiB over the bare window) | for comparison | +{gm - tm:.1f} MiB |")
    wm = c("BM_Window_Menu2s", "peak_MiB")
    if wm and bm:
        lines.append(f"| Window peak memory over two seconds of the menu, `brickling --frames 120` (sound open, tune playing) "
                     f"| {fmt(wm, ' MiB', 1)} | bare SDL2 window: {fmt(bm, ' MiB', 1)} | | +{wm - bm:.1f} MiB |")
    hs = c("BM_Headless_Start", "median_ms")
    if hs:
        bare = c("BM_Headless_BareCpp", "median_ms")
        ref = (f"C++ program without SDL that only starts and exits, `bench/bare/bare_cpp.cpp`: {fmt(bare, ' ms')} "
               f"({fmt(c('BM_Headless_BareCpp', 'min_ms'), ' ms')})") if bare else ""
        lines.append(f"| Headless start-up, `brickling --headless --frames 0`, median (min) | {fmt(hs, ' ms')} "
                     f"({fmt(c('BM_Headless_Start', 'min_ms'), ' ms')}) | {ref} | at most 10 ms | {verdict(hs <= 10)} |")
        bp = c("BM_Headless_BareCpp", "peak_MiB")
        bref = f"the same C++ program: {fmt(bp, ' MiB', 1)}" if bp else ""
        lines.append(f"| Headless peak memory | {fmt(c('BM_Headless_Start', 'peak_MiB'), ' MiB', 1)} | {bref} | | |")
    xr = c("BM_Headless_Walk", "x_real_time_median")
    if xr:
        lines.append(f"| Whole walk as a command, `brickling --headless --playtest tests/playtests/walk.play` "
                     f"| {fmt(c('BM_Headless_Walk', 'median_ms'), ' ms', 1)} for {fmt(c('BM_Headless_Walk', 'game_s'), ' s', 0)} of play: "
                     f"{xr:,.0f}x real time | | at least 10,000x | {verdict(xr >= 10000)} |")
        lines.append(f"| Peak memory of the walk | {fmt(c('BM_Headless_Walk', 'peak_MiB'), ' MiB', 1)} | | flat | |")
        p99 = c("BM_Headless_Walk", "frame_p99_us")
        bp99 = c("BM_Headless_Walk", "busiest_scene_p99_us")
        if bp99 is not None and bp99 >= 0:
            lines.append(f"| Headless frame over the whole walk (`--stats`, nanoseconds), p50 / p99 "
                         f"| {fmt(c('BM_Headless_Walk', 'frame_p50_us'), ' µs', 2)} / {fmt(p99, ' µs', 2)} | | | |")
            lines.append(f"| Headless frame in the busiest scene (build index {int(c('BM_Headless_Walk', 'busiest_scene'))}, "
                         f"the highest p50: {fmt(c('BM_Headless_Walk', 'busiest_scene_p50_us'), ' µs', 2)}), p99, its first and loading frames apart "
                         f"| {fmt(bp99, ' µs', 2)} | | p99 at most 5 µs in the busiest scene | {verdict(bp99 <= 5)} |")
        else:
            lines.append(f"| Headless frame over the whole walk (`--stats`, nanoseconds), p50 / p99 "
                         f"| {fmt(c('BM_Headless_Walk', 'frame_p50_us'), ' µs', 2)} / {fmt(p99, ' µs', 2)} | "
                         f"| p99 at most 5 µs in the busiest scene | {verdict(p99 is not None and 0 <= p99 <= 5)} |")
    w = runs(walk, "BM_PlayThrough")
    for n, bb in w.items():
        lines.append(f"| The same walk in-process (`bench/playthrough_bench.cpp`) | {bb['x_real_time']:,.0f}x real time | | | |")
    per = []
    for n, b in s.items():
        if n.startswith("BM_Headless_Walk"):
            per = sorted((int(k[len("scene_"):-len("_p99_us")]), v, b.get(k.replace("_p99_us", "_first_us")),
                          b.get(k.replace("_p99_us", "_load_us")))
                         for k, v in b.items() if k.startswith("scene_") and k.endswith("_p99_us"))
    if per:
        walks = c("BM_Headless_Walk", "stats_walks")
        over = f" (each figure the median of {int(walks)} walks)" if walks and walks > 1 else ""
        lines += ["", f"The walk's headless frames scene by scene (`--stats`){over}: each scene's p99 over its own frames;",
                  "apart, its arrival: the frame that read and built it, and the first frame after, where its",
                  "behaviours start (the slowest of each when the walk comes more than once).", "",
                  "| Scene (build index) | p99 | first frame | loading frame |", "|---|---|---|---|"]
        for idx, p, first, loading in per:
            lines.append(f"| {idx} | {fmt(p, ' µs', 2)} | {fmt(first, ' µs', 0)} "
                         f"| {fmt(loading, ' µs', 0) if loading is not None else 'n/a (the run begins in it)'} |")

    ww = next((b for n, b in s.items() if n.split("/")[0] == "BM_Window_Walk"), None)
    if ww and ww.get("bare_peak_MiB"):
        bare, mb = ww["bare_peak_MiB"], 1e6 / 2**20
        cmd = "`brickling --size 1280x720 --playtest tests/playtests/walk.play`"
        lines += ["", "## The walk in the real window (`bench/startup_bench.cpp`, `BM_Window_Walk`)", "",
                  f"{cmd} as a user runs it, in the window at its real rate (about {fmt(ww.get('help_s'), ' s', 0)}),",
                  "under Xvfb with SDL's silent audio driver; with `--no-help` and without (help on, as a child",
                  "plays), and walk.play three times over in one process (each repeat from its first arrival in",
                  "scene 1: the walk ends as it begins). The four run side by side. Peak memory is the maximum",
                  "resident set (`bench/launch.c`); the rest is VmRSS sampled from /proc every 20 ms, keyed on",
                  "the scene loads of each run's `--trace`; after a walk: the menu it came home to, its last sample",
                  f"before play. The reference: the bare SDL2 window's peak in the same run, {fmt(bare, ' MiB', 1)}.", "",
                  "| Figure | Brickling | Bare window (same run) | Goal | Met |", "|---|---|---|---|---|"]
        for key, label in (("nohelp", "`--no-help`"), ("help", "help on")):
            pk = ww.get(f"{key}_peak_MiB")
            if pk is not None:
                lines.append(f"| Peak memory of the walk, {label} | {fmt(pk, ' MiB', 1)} | {fmt(bare, ' MiB', 1)} "
                             f"| at most 20 MB above | {verdict(pk - bare <= 20 * mb)} (+{pk - bare:.1f} MiB) |")
        for key, label in (("three_nohelp", "`--no-help`"), ("three", "help on")):
            after = [ww.get(f"{key}_after_walk_{k}_MiB") for k in (1, 2, 3)]
            pk = ww.get(f"{key}_peak_MiB")
            if None in after or pk is None:
                continue
            grew = after[2] - after[0]  # a fall is memory given back, not kept
            lines.append(f"| Resident after walks 1, 2, 3 in one process, {label} (peak {fmt(pk, ' MiB', 1)}) "
                         f"| {' / '.join(fmt(x, ' MiB', 1) for x in after)} | | flat: walk 3 within 3 MB of walk 1 "
                         f"| {verdict(grew <= 3 * mb)} ({grew:+.1f} MiB) |")
        scenes = sorted({int(k.split("_")[-3]) for k in ww if k.startswith(("help_scene_", "nohelp_scene_"))
                         and k.endswith("_arrival_MiB")})
        if scenes:
            # What the GL driver takes to draw any picture at all, from the first-frame bench.
            tm, bm = c("BM_FirstFrame", "texture_peak_MiB"), c("BM_FirstFrame", "bare_peak_MiB")
            driver = tm - bm if tm and bm else None
            lines += ["", "Resident memory through the first walk, scene by scene (at its first load, and its highest",
                      "while shown; the menu's arrival is the process's start), above the bare window's peak"
                      + (":" if driver is None else ";"
                         f" the last column is the help-on peak above the bare window drawing one small texture"
                         f" (`bench/bare/bare_texture.c`, {driver:+.1f} MiB over the bare window in the first-frame"
                         f" rounds): the GL driver's own cost of drawing any picture at all, set apart:"), "",
                      "| Scene (build index) | help on: at arrival | peak | `--no-help`: at arrival | peak |"
                      + (" help on: peak above the one-texture window |" if driver is not None else ""),
                      "|---|---|---|---|---|" + ("---|" if driver is not None else "")]
            def above(key, ref=bare):
                v = ww.get(key)
                return f"{v - ref:+.1f} MiB" if v is not None else "n/a"
            for i in scenes:
                row = (f"| {i} | {above(f'help_scene_{i}_arrival_MiB')} | {above(f'help_scene_{i}_peak_MiB')} "
                       f"| {above(f'nohelp_scene_{i}_arrival_MiB')} | {above(f'nohelp_scene_{i}_peak_MiB')} |")
                if driver is not None:
                    row += f" {above(f'help_scene_{i}_peak_MiB', bare + driver)} |"
                lines.append(row)

    win = runs(load(results, "window_bench"), "BM_WindowWalk")
    if win:
        wb = next(iter(win.values()))
        scenes = sorted((int(k.split("_")[1]), v) for k, v in wb.items()
                        if k.startswith("scene_") and k.endswith("_first_ms"))
        worst = wb.get("worst_first_ms")
        lines += ["", "## Each scene's first frame in the window (`bench/window_bench.cpp`)", "",
                  "The whole walk played in-process, its frames drawn by the game's renderer into a 1280x720",
                  "window under Xvfb (the GL driver) and presented, the picture loader's workers as in the game.",
                  "Before each drawn frame the workers finish what they were given, as the seconds a child",
                  "spends in a scene would; a scene's first frame still waits for what it asks for only then.",
                  "Each figure is the time of `Draw` and the present, the median over three walks of the",
                  "slowest arrival in each (the menu's first arrival is the game's start, timed above).", "",
                  "| Scene (build index) | first frame | Goal | Met |", "|---|---|---|---|"]
        for idx, ms in scenes:
            lines.append(f"| {idx} | {fmt(ms, ' ms', 1)} | under one frame at 60 fps (16.7 ms) | {verdict(ms < 1000 / 60)} |")
        lines.append(f"| every drawn frame of the walk, p50 / slowest | {fmt(wb.get('frame_p50_ms'), ' ms', 1)} / "
                     f"{fmt(wb.get('worst_frame_ms'), ' ms', 1)} | | |")
        if wb.get("rss_before_mib") is not None:
            base = wb["rss_before_mib"]
            mb = 1e6 / (1 << 20)  # 20 MB in MiB
            lines += ["", "Memory through the same walk: the process's resident memory at each scene's first drawn",
                      "frame and at its highest while shown (the first walk), above the same process with the",
                      "window and its renderer open and nothing drawn yet; the pictures the renderer holds then",
                      "(at most, and their pixel MiB); and after each of three walks in one process.", "",
                      "| Scene (build index) | at arrival | peak | Goal | Met | pictures held | their MiB |",
                      "|---|---|---|---|---|---|---|"]
            for idx in sorted(int(k.split("_")[1]) for k in wb if k.startswith("scene_") and k.endswith("_peak_mib")):
                a, pk = wb[f"scene_{idx}_arrival_mib"] - base, wb[f"scene_{idx}_peak_mib"] - base
                lines.append(f"| {idx} | +{fmt(a, ' MiB', 1)} | +{fmt(pk, ' MiB', 1)} | at most 20 MB above | "
                             f"{verdict(pk <= 20 * mb)} | {fmt(wb.get(f'scene_{idx}_pictures'), '', 0)} "
                             f"| {fmt(wb.get(f'scene_{idx}_picture_mib'), ' MiB', 1)} |")
            after = [wb[k] for k in sorted(k for k in wb if k.startswith("after_walk_"))]
            if after:
                flat = max(after) - min(after) <= 2
                lines.append(f"| after walks 1, 2, 3 | {' / '.join(fmt(x - base, ' MiB', 1) for x in after)} | | flat | "
                             f"{verdict(flat)} | | |")
        if wb.get("steady_frames") is not None:
            lines += ["", "Mallocs in the walk's steady drawn frames (past each scene's first three) of the GL renderer,",
                      "counted at `malloc`/`free` in every library on the drawing thread (LD_PRELOAD",
                      "`tests/support/malloc_count.c`); those the GL driver and X make themselves apart, beside a",
                      "bare frame (one small texture drawn and presented) in the same window and run:", "",
                      "| Figure | Brickling | Bare frame (same run) | Goal | Met |", "|---|---|---|---|---|",
                      f"| frames that call malloc outside the driver, of {fmt(wb['steady_frames'], '', 0)} | "
                      f"{fmt(wb['malloc_frames'], '', 0)} ({fmt(wb['mallocs'], '', 0)} calls) | "
                      f"{fmt(wb.get('bare_mallocs_per_frame'), '', 1)} a frame | 0 | {verdict(wb['malloc_frames'] == 0)} |",
                      f"| the driver's and X's own, a frame | {fmt(wb.get('driver_mallocs_per_frame'), '', 1)} | "
                      f"{fmt(wb.get('bare_driver_mallocs_per_frame'), '', 1)} | | |"]

    lines += ["", "## Software renderer at 1280x720 (`bench/render_bench.cpp`)", "",
              "Each scene plays its first four seconds (intros, tweens, turning and fading sprites,",
              "particles); every frame is drawn with SDL's software renderer into a 1280x720 surface.",
              "The first frame (pictures loading and fitting) is given apart; so are the drawn frames",
              "after it that allocated with `new` (of the 717 drawn in three plays), and those past its",
              "first three that called malloc or free in any library, SDL's included (of 711; LD_PRELOAD",
              "`tests/support/malloc_count.c`, goal 0).", "",
              "| Scene (build index) | p50 | p99 | first frame | Goal p99 | Met | Frames allocating (new) | Frames calling malloc (calls) |",
              "|---|---|---|---|---|---|---|---|"]
    for n, bb in sorted(runs(render, "RenderScene").items(), key=lambda kv: int(kv[0].split("scene:")[1].split("/")[0])):
        idx = n.split("scene:")[1].split("/")[0]
        lines.append(f"| {idx} | {fmt(bb['p50_ms'], ' ms')} | {fmt(bb['p99_ms'], ' ms')} | {fmt(bb['first_ms'], ' ms', 0)} "
                     f"| 4 ms | {verdict(bb['p99_ms'] <= 4)} | {fmt(bb.get('allocating_frames'), '', 0)} "
                     f"| {fmt(bb.get('malloc_frames'), '', 0)} ({fmt(bb.get('mallocs'), '', 0)}) |")
    syn = runs(render, "RenderSprites")
    if syn:
        lines += ["", "A fixed busy scene (a 2000x1000 backdrop and 149 outlined pictures), straight and turned:", "",
                  "| Case | p50 | p99 |", "|---|---|---|"]
        for n, bb in syn.items():
            lines.append(f"| {'turned' if 'turned:1' in n else 'straight'} | {fmt(bb['p50_ms'], ' ms')} | {fmt(bb['p99_ms'], ' ms')} |")

    lines += ["", "## Tweens (`bench/tween_mix_bench.cpp`, `bench/tween_bench.cpp`)", "",
              "The mix: every curve, interleaved; move, scale, rotate and punch; a quarter of the objects",
              "under turned, scaled parents with half their moves in world values; loops and pingPongs;",
              "delays; every fourth tween calls a completion method each cycle. Every frame, before the",
              "tweens step, a share of the live tweens is started anew (every other one after a stop, the",
              "rest replacing the running one by the same-kind rule), as many objects are paused and those",
              "paused half a second before resumed. The plain loop (one record per object, a switch per",
              "tween, the same curves and writes) and the tweeny library run the same tweens and requests",
              "over the same objects in the same run. Time per tween-update:", "",
              "| Tweens | Started anew a frame | Service | Plain loop | tweeny | Service / plain (goal at 100k, 0.5 %: at most 2) | tweeny / service (goal at 100k, 0.5 %: at least 4) |",
              "|---|---|---|---|---|---|---|"]
    m = runs(mix, "BM_TweenMix")
    def per(kind, n, rate):
        bb = m.get(f"BM_TweenMix_{kind}/{n}/{rate}")
        return bb["per_tween"] * 1e9 if bb else None
    for n in (1000, 10000, 100000, 1000000):
        for rate in (5, 50, 100):  # tweens per 10,000 a frame
            sv, pl, tw = per("Service", n, rate), per("Plain", n, rate), per("Tweeny", n, rate)
            r1 = f"{sv / pl:.2f}" if sv and pl else "n/a"
            r2 = f"{tw / sv:.2f}" if sv and tw else "n/a"
            if n == 100000 and rate == 50 and sv and pl:
                r1 += f" ({verdict(sv / pl <= 2)})"
            if n == 100000 and rate == 50 and sv and tw:
                r2 += f" ({verdict(tw / sv >= 4)})"
            lines.append(f"| {n:,} | {rate / 100:g} % | {fmt(sv, ' ns', 1)} | {fmt(pl, ' ns', 1)} | {fmt(tw, ' ns', 1)} | {r1} | {r2} |")
    for n, bb in runs(best, "BM_TweenUpdate").items():
        lines.append("")
        lines.append(f"The one-curve move-only case, for comparison: {n.split('/')[-1]} tweens, {bb['per_tween'] * 1e9:.1f} ns per tween-update.")
        break

    lines += ["", "## Headless frame (`bench/host_bench.cpp`)", "",
              "A stage-sized cell (100 sprites, 20 box colliders of which 8 triggers and 10 moving through",
              "the rest, 10 behaviours that look a peer up by name each frame) laid side by side: a larger",
              "world, not a denser one.", "",
              "Each size runs five times, the repetitions of all sizes in a random order through the run",
              "(a core of this shared machine can run at half speed for a while, its twin busy elsewhere):",
              "the min and the median frame; the growth is taken from the mins",
              "(the least disturbed by other work on the machine), the medians' in brackets.", "",
              "| Objects | Frame, min (median) | Per object, min | Growth per doubling (goal at most 2.2) |", "|---|---|---|---|"]
    import math
    import statistics
    sizes = {}
    for b in (frame or {}).get("benchmarks", []):
        if b.get("run_type") != "aggregate" and b["name"].startswith("BM_HeadlessFrame"):
            sizes.setdefault(b.get("run_name", b["name"]), []).append(b)
    prev = None
    for name, bs in sorted(sizes.items(), key=lambda kv: kv[1][0]["objects"]):
        objects = bs[0]["objects"]
        times = sorted(b["real_time"] for b in bs)  # microseconds
        tmin, tmed = times[0], statistics.median(times)
        growth = ""
        if prev:
            k = math.log2(objects / prev[0])
            g2, g2med = ((tmin / prev[1]) ** (1 / k), (tmed / prev[2]) ** (1 / k)) if k > 0 else (0, 0)
            growth = f"{g2:.2f} ({g2med:.2f}) ({verdict(g2 <= 2.2)})"
        lines.append(f"| {int(objects):,} | {tmin:.1f} µs ({tmed:.1f} µs) | {tmin / objects * 1e3:.1f} ns | {growth} |")
        prev = (objects, tmin, tmed)

    lines += ["", "## Piles of boxes (`bench/host_bench.cpp`, `BM_StackedBoxes`)", "",
              "20,000 box colliders at one place, far past any stage, one physics step a frame: all triggers",
              "(more touching pairs than the step's limit of 100,000: the step stops there, keeps the pairs found",
              "so far and says so once) or none (two non-triggers never make a pair); each pile sits off the",
              "corner where the grid begins, so that its cells come in no particular order.",
              "The reference, in the same run: the same 20,000 trigger boxes apart on a grid. Peak memory is the",
              "process's maximum resident set while the scene is made and played, and while it is played alone.", "",
              "| Boxes | Frame | Pairs | Diagnostics | Peak memory (playing alone) |", "|---|---|---|---|---|"]
    piles = {0: "20,000 trigger boxes apart (reference)", 1: "20,000 trigger boxes at one place",
             2: "20,000 non-trigger boxes at one place",
             3: "20,000 non-trigger boxes at one place, every other one 40 long (off the grid)"}
    stacked = runs(frame, "BM_StackedBoxes")
    for k, label in piles.items():
        b = stacked.get(f"BM_StackedBoxes/{k}")
        if not b:
            continue
        lines.append(f"| {label} | {b['real_time']:.2f} ms | {int(b['pairs']):,} | {int(b['diagnostics'])} "
                     f"| {b['peak_MiB']:.1f} MiB ({b['play_peak_MiB']:.1f} MiB) |")

    lines += ["", "## Allocation in a steady frame", "",
              "Not a benchmark: `SteadyFrames.NoFrameOfTheWalkAllocatesOnceItsSceneIsWarm`",
              "(tests/game/steady_alloc_test.cpp, part of `make test`) plays the whole walk and fails on any",
              "frame that allocates, except frames that write a log line or an advert request, the first",
              "frames of a scene, and frames that make or remove objects, attach behaviours or re-parent.",
              "It counts `operator new`; `steady_frames.malloc_level` runs it again with",
              "`tests/support/malloc_count.c` preloaded, counting every library's malloc and free.", ""]
    # The web page's section comes from tools/web/test/measure.mjs: kept as it is.
    if os.path.exists(out):
        with open(out) as f:
            old = f.read().split("\n")
        if "## Web page" in old:
            start = old.index("## Web page")
            end = next((i for i in range(start + 1, len(old)) if old[i].startswith("## ")), len(old))
            lines += [""] + [l for l in old[start:end]]
            while lines and not lines[-1]:
                lines.pop()
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
