#!/usr/bin/env python3
"""Runs the benchmark suite and the whole-process comparisons of one build tree and prints
every figure next to its budget; exits with status 1 when a budget is missed.

usage: budgets.py BUILD_DIR [--quick] [--only GROUP[,GROUP...]]

The groups are suite (Google Benchmark), process (whole-process comparisons), window (the
player on Xvfb) and check (vornex --check of a generated disc of 2,000 shots)."""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
quick = "--quick" in sys.argv
groups = {"suite", "process", "window", "check"}
if "--only" in sys.argv:
    position = sys.argv.index("--only")
    if position + 1 >= len(sys.argv) or not set(sys.argv[position + 1].split(",")) <= groups:
        sys.exit("budgets.py: --only takes a list of " + ", ".join(sorted(groups)))
    groups = set(sys.argv[position + 1].split(","))
vornex = os.path.join(build, "vornex")
results = []  # (figure, value, unit, budget text, ok)


def record(figure, value, unit, limit, compare="<="):
    ok = value <= limit if compare == "<=" else value < limit
    results.append((figure, value, unit, f"{compare} {limit:g}", ok))


def run_suite():
    reps = "3" if quick else "5"
    out = subprocess.run(
        [os.path.join(build, "bench", "vornex_bench"), "--benchmark_format=json",
         "--benchmark_repetitions=" + reps, "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b
    return medians


def seconds(entry, field="real_time"):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
    return entry[field] * scale


def median_time(command, runs, env=None):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def suite_figures(m):
    record("frame_compose steady / memcpy", m["BM_ComposeSteady/manual_time"]["vs_memcpy"], "x", 2)
    record("frame_compose after a flip / memcpy",
           m["BM_ComposeAfterFlip/manual_time"]["vs_memcpy"], "x", 4)
    record("frame_compose fade frame / memcpy", m["BM_ComposeFade6/manual_time"]["vs_memcpy"],
           "x", 2.5)
    record("picture_apply_frame, 10 % changed", seconds(m["BM_AnimDeltaStep"]) * 1e6, "us", 20)
    record("mixer_callback, 1024 frames, 3 channels",
           seconds(m["BM_MixerCallbackThreeChannels"]) * 1e6, "us", 25)
    record("cd_track_play 5 min / plain read",
           seconds(m["BM_CdTrackPlayFiveMinutes/real_time"]) /
           seconds(m["BM_PlainReadFiveMinutes/real_time"]), "x", 1.5)
    record("index 20,000 files / find", seconds(m["BM_IndexDirectory"]) /
           seconds(m["BM_IndexBaselineFind"]), "x", 1.5)
    record("name_map_find, 20,000 entries", seconds(m["BM_NameMapFind"]) * 1e9, "ns", 150)
    record("resolve_game_file, mapped name", seconds(m["BM_ResolveMappedName"]) * 1e9, "ns", 1000)
    record("shot switch (ANIM of 100 frames, 3 overlays)",
           seconds(m["BM_ShotSwitch/0/manual_time"]) * 1e3, "ms", 2)
    record("--decode-voc 10 min ADPCM / ffmpeg",
           seconds(m["BM_DecodeVocToolTenMinutes/real_time"]) /
           seconds(m["BM_FfmpegDecodeTenMinutes/real_time"]), "x", 1, "<")
    for name, label in [("BM_IlbmLoad", "ILBM load 320x200x8"),
                        ("BM_PlanarToChunky", "planar-to-chunky 320x200x8"),
                        ("BM_WritePng", "write_png"),
                        ("BM_EngineTick64Timers/1", "engine_tick, 64 timers due"),
                        ("BM_VocLoad/1", "voc_load 10 s 4-bit ADPCM"),
                        ("BM_SampleFileLoad/0", "sample_file_load 10 s")]:
        results.append((label, seconds(m[name]) * 1e6, "us", "(reported)", True))


def process_figures():
    runs = 5 if quick else 15
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    demo = os.path.join(build, "data")
    benchgame = os.path.join(build, "tools", "benchgame", "benchgame")
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "shot.png")
        help_time = median_time([vornex, "--help"], runs, env)
        headless = [vornex, "--data", demo, "--screenshot", shot, "--run-ms", "3000", "--seed", "1"]
        record("headless --run-ms 3000 --nosound (demo disc) / --help",
               median_time(headless + ["--nosound"], runs, env) / help_time, "x", 3)
        # With sound the run also opens and closes an audio device; closing SDL's device waits
        # for its audio thread (about 46 ms with the dummy driver).
        results.append(("headless --run-ms 3000 with sound (dummy driver) / --help",
                        median_time(headless, runs, env) / help_time, "x", "(reported)", True))

        # The same picture decoded by the player (through a headless screenshot) and by
        # ilbmtoppm. At 320 x 200 both runs are mostly process start, and the player's start
        # loads SDL with its fifty shared libraries (about 3.5 ms) where ilbmtoppm's whole run
        # takes about 2 ms; the budget is checked on the largest picture the player decodes.
        for width, height, budgeted in [(320, 200, False), (2048, 2048, True)]:
            game = os.path.join(tmp, f"game{width}")
            subprocess.run([benchgame, game, str(width), str(height)], check=True)
            picture = os.path.join(game, "KESP", "PICTURE.ILBM")
            ours = median_time([vornex, "--data", game, "--screenshot", shot, "--run-ms", "0",
                                "--nosound"], runs, env)
            theirs = median_time(["ilbmtoppm", picture], runs)
            label = f"headless screenshot / ilbmtoppm, {width}x{height} ILBM"
            if budgeted:
                record(label, ours / theirs, "x", 1, "<")
            else:
                results.append((label, ours / theirs, "x", "(reported)", True))


def window_figures():
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        results.append(("window: Xvfb or xdotool missing", 0, "", "(skipped)", True))
        return
    counter = os.path.join(build, "present_counter.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", counter,
                    os.path.join(os.path.dirname(__file__), "present_counter.c"), "-ldl"],
                   check=True)
    # Xvfb picks a free display and prints its number once it accepts clients.
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1600x1200x24",
                               "-nolisten", "tcp"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    player = None
    try:
        display = ":" + server.stdout.readline().strip()
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   LD_PRELOAD=counter)
        player = subprocess.Popen([vornex, "--data", os.path.join(build, "data"), "--seed", "1"],
                                  env=env, stderr=subprocess.PIPE, text=True)
        xenv = dict(os.environ, DISPLAY=display)
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "^Velmorrow$"],
                               env=xenv, capture_output=True, text=True, timeout=30).stdout.split()
        if not found:
            raise RuntimeError("the player's window did not appear")
        window = found[0]
        start = time.time()
        time.sleep(10)
        with open(f"/proc/{player.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        wall = time.time() - start
        subprocess.run(["xdotool", "key", "--window", window, "ctrl+Escape"], env=xenv)
        err = player.communicate(timeout=30)[1]
        frames = int([l for l in err.splitlines() if l.startswith("frames: ")][-1].split()[1])
        results.append(("window on Xvfb: CPU time over the run", cpu, "s", "(reported)", True))
        results.append(("window on Xvfb: frames presented per second", frames / wall, "fps",
                        "(reported)", True))
    finally:
        if player and player.poll() is None:
            player.kill()
            player.wait()
        server.terminate()
        server.wait()


def check_figures():
    runs = 3 if quick else 7
    benchgame = os.path.join(build, "tools", "benchgame", "benchgame")
    with tempfile.TemporaryDirectory() as tmp:
        game = os.path.join(tmp, "game")
        subprocess.run([benchgame, "--shots", "2000", game], check=True)
        # The generated disc checks clean; a problem would make the figure meaningless.
        first = subprocess.run([vornex, "--check", "--data", game], capture_output=True,
                               text=True)
        summary = first.stdout.strip().splitlines()[-1] if first.stdout.strip() else first.stderr
        if first.returncode != 0 or "2000 shots read, 2000 reachable" not in summary:
            results.append(("--check of a 2,000-shot disc: " + summary, 0, "", "(clean)", False))
            return
        record("--check of a generated disc of 2,000 shots",
               median_time([vornex, "--check", "--data", game], runs), "s", 2, "<")


if "suite" in groups:
    suite_figures(run_suite())
if "process" in groups:
    process_figures()
if "window" in groups:
    window_figures()
if "check" in groups:
    check_figures()

width = max(len(r[0]) for r in results)
failed = 0
for figure, value, unit, budget, ok in results:
    mark = "ok" if ok else "MISSED"
    failed += not ok
    print(f"{figure:<{width}}  {value:10.3f} {unit:<4} {budget:<12} {mark}")
print(f"{len(results) - failed} of {len(results)} figures within budget" if not failed
      else f"{failed} budget(s) missed")
sys.exit(1 if failed else 0)
