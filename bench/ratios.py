#!/usr/bin/env python3
"""Turns the benchmarks' JSON into one table of ratios (ours / theirs, lower
is better), each of two things measured side by side in the same run, and
optionally a Markdown file with the table and a bar chart of the ratios.

ratios.py TGA_JSON GLOBE_JSON EARTH_JSON [--markdown FILE] [--chart FILE]
          [--command TEXT]
"""
import argparse
import json
import os
import platform
import re
import statistics
import subprocess
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

READ_KINDS = ["24-bit raw", "32-bit RLE", "24-bit RLE", "8-bit colour-mapped RLE", "16-bit raw", "8-bit greyscale"]


def aggregates(path):
    """{run name: {aggregate: value}}: median CPU time in seconds and cv."""
    with open(path) as f:
        data = json.load(f)
    result = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate":
            continue
        entry = result.setdefault(b["run_name"], {})
        if b["aggregate_name"] == "median":
            entry["median"] = b["cpu_time"] * UNITS[b["time_unit"]]
        elif b["aggregate_name"] == "cv":
            entry["cv"] = b["cpu_time"]  # a fraction
    return result


class Row:
    def __init__(self, measure, ratio, goal, noise, note=""):
        self.measure, self.ratio, self.goal, self.noise, self.note = measure, ratio, goal, noise, note

    def met(self):
        return "" if self.goal is None else ("yes" if self.ratio <= self.goal else "NO")


def benchmark_rows(tga, globe):
    rows = []
    for kind in READ_KINDS:
        ours = tga["Read/%s/CTGA" % kind]
        peers = {p: tga["Read/%s/%s" % (kind, p)] for p in ("stb_image", "SDL2_image")}
        peer = min(peers, key=lambda p: peers[p]["median"])
        rows.append(Row("Read %s: CTGA::Load / faster peer" % kind, ours["median"] / peers[peer]["median"], 0.8,
                        max(ours["cv"], peers[peer]["cv"]), "faster peer: " + peer))
    for kind in ("24-bit raw", "32-bit raw"):
        ours, floor = tga["Read/%s/CTGA" % kind], tga["Read/%s/floor" % kind]
        rows.append(Row("Read %s: CTGA::Load / floor (read the bytes, write each word once)" % kind,
                        ours["median"] / floor["median"], 1.2, max(ours["cv"], floor["cv"])))
    for mode in ("RLE", "raw"):
        ours, theirs = tga["Write/%s/CTGA" % mode], tga["Write/%s/stb_image_write" % mode]
        rows.append(Row("Write %s: CTGA::Save / stb_image_write" % mode, ours["median"] / theirs["median"], 1.0,
                        max(ours["cv"], theirs["cv"])))
    for size, mib, goal in (("N2048_W4096", 16, 1.5), ("N1024_W2048", 4, 2.0)):
        compose, memcpy = globe["Compose/%s/ComposeGlobeFrame" % size], globe["Compose/%s/memcpy" % size]
        rows.append(Row("ComposeGlobeFrame %s / memcpy %d MiB" % (size.replace("_", " ").replace("N", "N=").replace("W", "W="), mib),
                        compose["median"] / memcpy["median"], goal, max(compose["cv"], memcpy["cv"]),
                        "bit-identical to the per-pixel composition on every path (checked)"))
    build, asin = globe["Map/N2048_W4096/BuildGlobeMap"], globe["Map/N2048_W4096/asin"]
    rows.append(Row("BuildGlobeMap N=2048 W=4096 / one asin per disc pixel", build["median"] / asin["median"], 0.5,
                    max(build["cv"], asin["cv"]), "bit-identical to the per-pixel map (checked)"))
    return rows


def reference_rows(globe):
    rows = []
    for size in ("N2048_W4096", "N1024_W2048"):
        memcpy = globe["Compose/%s/memcpy" % size]
        for variant in ("path-portable", "path-avx2", "path-avx512", "per-pixel"):
            theirs = globe.get("Compose/%s/%s" % (size, variant))
            if theirs is None or "median" not in theirs:
                continue  # a path this processor does not run
            rows.append(Row("(reference) %s composition %s / memcpy" % (variant.replace("path-", ""), size),
                            theirs["median"] / memcpy["median"], None, max(theirs["cv"], memcpy["cv"])))
    for size in ("N2048_W4096", "N1024_W2048"):
        memcpy, streams = globe["Compose/%s/memcpy" % size], globe["Compose/%s/streams" % size]
        compose = globe["Compose/%s/ComposeGlobeFrame" % size]
        rows.append(Row("(reference) a frame's bytes streamed without its work %s / memcpy" % size,
                        streams["median"] / memcpy["median"], None, max(streams["cv"], memcpy["cv"]),
                        "entries and texels read, pixels written"))
        rows.append(Row("(reference) ComposeGlobeFrame %s / the same bytes streamed" % size,
                        compose["median"] / streams["median"], None, max(compose["cv"], streams["cv"])))
    fresh, asin = globe["Map/N2048_W4096/BuildGlobeMap-fresh-pages"], globe["Map/N2048_W4096/asin"]
    rows.append(Row("(reference) BuildGlobeMap on untouched pages / one asin per disc pixel",
                    fresh["median"] / asin["median"], None, max(fresh["cv"], asin["cv"]),
                    "as the program calls it, once: 4096 page faults for the table"))
    perPixel = globe["Map/N2048_W4096/per-pixel"]
    rows.append(Row("(reference) per-pixel map / one asin per disc pixel", perPixel["median"] / asin["median"], None,
                    max(perPixel["cv"], asin["cv"])))
    return rows


def cv(values):
    return statistics.pstdev(values) / statistics.mean(values) if len(values) > 1 else 0.0


def earth_rows(earth):
    runs = earth["runs"]
    rows = []
    for side in (512, 1024):
        ours = [r["cpu_ms_per_frame"] for r in runs if r["program"] == "earth" and r["side"] == side]
        floor = [r["cpu_ms_per_frame"] for r in runs if r["program"] == "present-loop" and r["side"] == side]
        rows.append(Row("earth CPU per frame N=%d / present-only loop" % side,
                        statistics.median(ours) / statistics.median(floor), 1.1, max(cv(ours), cv(floor)),
                        "%d frames, %d runs each" % (earth["frames"], len(ours))))
    # The bundled map is 1024 x 512: texture 2 MiB, map 1 MiB, window 512 x 512.
    side, width = 512, 1024
    ours = [r["vmhwm_kib"] for r in runs if r["program"] == "earth" and r["side"] == side]
    floor = [r["vmhwm_kib"] for r in runs if r["program"] == "present-loop" and r["side"] == side]
    extra = (width * side * 4 + side * side * 4) / 1024
    rows.append(Row("earth peak memory (bundled map) / (texture + map + present-only loop)",
                    statistics.median(ours) / (statistics.median(floor) + extra), 1.1, max(cv(ours), cv(floor)),
                    "VmHWM; the present-only loop holds SDL and the frame buffer"))
    return rows


def machine_line():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[:1]
    load = os.getloadavg()[0]
    return "%s, %d CPUs, Linux %s, %s, load average %.2f at the end" % (
        model, os.cpu_count(), platform.release(), compiler[0] if compiler else "c++", load)


def table(rows):
    lines = ["| Measure | Ratio | Goal | Met | Noise (CV) | Note |", "|---|---:|---:|:---:|---:|---|"]
    for r in rows:
        goal = "" if r.goal is None else "<= %.1f" % r.goal
        lines.append("| %s | %.3f | %s | %s | %.1f%% | %s |" % (r.measure, r.ratio, goal, r.met(), 100 * r.noise, r.note))
    return "\n".join(lines)


def chart(rows, path):
    """Horizontal bars, one per ratio, with the goal marked; drawn by ImageMagick."""
    rows = [r for r in rows if r.goal is not None]
    left, top, barHeight, gap, scaleWidth = 430, 40, 22, 10, 420
    biggest = max(max(r.ratio, r.goal) for r in rows) * 1.1
    height = top + len(rows) * (barHeight + gap) + 40
    width = left + scaleWidth + 80
    # ImageMagick's default font comes from Ghostscript, which a machine may
    # lack; any font that fontconfig finds will do.
    font = subprocess.run(["fc-match", "-f", "%{file}", "sans"], capture_output=True, text=True).stdout.strip()
    draw = ["-font", font] if font else []
    draw += ["-fill", "black", "-pointsize", "15", "-draw", "text 10,24 'ours / theirs (lower is better); | marks the goal'"]
    for k, r in enumerate(rows):
        y = top + k * (barHeight + gap)
        x1 = left + int(scaleWidth * r.ratio / biggest)
        xg = left + int(scaleWidth * r.goal / biggest)
        colour = "#4a90d9" if r.ratio <= r.goal else "#d9534f"
        label = r.measure.split(":")[0].split(" / ")[0].replace("'", "")
        if "/ floor" in r.measure:
            label += " against the floor"
        draw += ["-fill", "black", "-pointsize", "12", "-draw", "text 10,%d '%s'" % (y + 16, label[:58])]
        draw += ["-fill", colour, "-draw", "rectangle %d,%d %d,%d" % (left, y, x1, y + barHeight)]
        draw += ["-fill", "black", "-draw", "rectangle %d,%d %d,%d" % (xg - 1, y - 3, xg + 1, y + barHeight + 3)]
        draw += ["-draw", "text %d,%d '%.2f'" % (max(x1, xg) + 6, y + 16, r.ratio)]
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "xc:white"] + draw + [path], check=True)


HOW = """## How it is measured

- Inputs: one photo-like 4096 x 2048 picture made by the benchmark (smooth
  gradients, flat areas and noisy detail), written once per kind by the
  benchmark's own encoder into a temporary directory; every reader loads the
  same files, and before anything is timed each reader's pixels are checked
  against the picture.
- Readers, each to 32-bit pixels in memory: `CTGA::Load`; stb_image
  (`stbi_load` with 4 components; compiled into the benchmark with the same
  optimisation, TGA only); SDL2_image (`IMG_Load`, then
  `SDL_ConvertSurfaceFormat` to ARGB8888, which counts as its reading cost
  because its surfaces are BGR24, INDEX8 or RGB555 for every kind but 32-bit
  RLE, which comes as ARGB8888 and is not converted). The table divides by
  the faster of the two peers.
- Writers: `CTGA::Save` and `stbi_write_tga` (with and without RLE), the
  same picture, each file closed within the timing.
- The reading floor, for raw 24- and 32-bit files: the file's bytes read a
  block of 16 rows at a time into a buffer that stays in cache, and each
  output word written once (24-bit pixels given an opaque alpha, rows turned
  top to bottom), into an array that is not initialised first; its pixels are
  checked like every reader's.
- Composition: 2048 x 2048 frames from a 4096 x 2048 texture and 1024 x 1024
  frames from a 2048 x 1024 texture, the rotation turning every iteration,
  against `memcpy` of the frame (16 MiB and 4 MiB); the per-pixel composition
  is kept as the baseline, and before timing the frames of `ComposeGlobeFrame`
  and of every path the processor runs (portable, AVX2, AVX-512, each forced)
  are compared with it bit for bit. The reference rows give each path
  against the same `memcpy`, and the bytes a frame moves without its work
  (each entry read, one texel per pixel read along the texture row from the
  offset, each pixel written once) against `memcpy` and against
  `ComposeGlobeFrame`: what is left above that is the composition's own work. The map: N = 2048, W = 4096 against a loop that calls
  `asin` once per disc pixel on the map's own argument, the table compared
  with the per-pixel map entry by entry. The map's storage is reused between
  iterations (the allocator keeps it); the reference row below the goals
  gives the figure with untouched pages, as in the program's single call.
- Google Benchmark, 5 repetitions in random order, CPU time of the thread,
  medians.
- The running program: `earth` and `present-loop` (which opens the same
  window and, frame after frame, only uploads and presents an unchanged
  buffer through the same calls with the same 16 ms pause) run in turn under
  a private Xvfb with Mesa's software OpenGL. A preloaded library stops each
  process after frames 30 and 330; the process's CPU time between the stops
  (utime + stime of all threads, Mesa's included, from /proc/<pid>/stat)
  divided by 300 is the CPU time per frame. The peak resident memory
  (VmHWM) is read at the second stop; for the memory row the texture
  (2 MiB) and the map (1 MiB) of the bundled 1024 x 512 map are added to the
  present-only loop's peak at 512 x 512.
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tga")
    parser.add_argument("globe")
    parser.add_argument("earth")
    parser.add_argument("--markdown")
    parser.add_argument("--chart")
    parser.add_argument("--command", default="bench/run")
    args = parser.parse_args()
    tga, globe = aggregates(args.tga), aggregates(args.globe)
    with open(args.earth) as f:
        earth = json.load(f)
    rows = benchmark_rows(tga, globe) + earth_rows(earth)
    text = table(rows + reference_rows(globe))
    machine = machine_line()
    print(machine)
    print(text)
    if args.chart:
        chart(rows, args.chart)
    if args.markdown:
        # The sections that bench/web, bench/live and bench/live-window write,
        # and the one kept by hand, stay as they are.
        browser = ""
        if os.path.exists(args.markdown):
            with open(args.markdown) as f:
                old = f.read()
            for heading in ("In the browser", "earth-live", "earth-live's window", "Build and test times"):
                found = re.search(r"\n## %s\n.*?(?=\n## |\Z)" % heading, old, flags=re.S)
                browser += found.group(0) if found else ""
        with open(args.markdown, "w") as f:
            f.write("# Speed: ratios measured side by side\n\n")
            f.write("Machine: %s.\n\nCommand: `%s`\n\n" % (machine, args.command))
            f.write("Every figure is a ratio of two things measured in the same run (CPU time, medians of the "
                    "repetitions; noise is the larger coefficient of variation of the two). Ratio = ours / "
                    "theirs, lower is better.\n\n")
            f.write(text + "\n\n")
            if args.chart:
                f.write("![ratios](%s)\n\n" % os.path.basename(args.chart))
            f.write(HOW)
            f.write(browser)
    return 0 if all(r.met() != "NO" for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
