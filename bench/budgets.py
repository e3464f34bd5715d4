#!/usr/bin/env python3
"""Runs the benchmark suite and the whole-process comparisons of one build tree and prints
every figure next to its budget; exits with status 1 when a budget is missed.

usage: budgets.py BUILD_DIR [--quick] [--only NAME,...]

--only runs the figures of the named groups alone: suite (the benchmark suite's figures
before the ones below), rips (compressed CD tracks and modules), process, window, paused,
check (vornex --check of a generated disc of 2,000 shots), web (the site SITE, build-web/site
by default, in Debian's Chromium; --site SITE names another)."""

import json
import signal
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
quick = "--quick" in sys.argv
only = None
if "--only" in sys.argv:
    only = set(sys.argv[sys.argv.index("--only") + 1].split(","))


site = sys.argv[sys.argv.index("--site") + 1] if "--site" in sys.argv[:-1] else "build-web/site"


def wanted(group):
    return only is None or group in only

vornex = os.path.join(build, "vornex")
results = []  # (figure, value, unit, budget text, ok)


def record(figure, value, unit, limit, compare="<="):
    ok = {"<=": value <= limit, "<": value < limit, ">=": value >= limit}[compare]
    results.append((figure, value, unit, f"{compare} {limit:g}", ok))


# The suite's benchmarks behind the figures of the "rips" group.
RIPS = ["BM_CdTrackPlayFlacFiveMinutes", "BM_FfmpegDecodeFlacFiveMinutes",
        "BM_CdRangeFlacHourMiddle", "BM_ModuleCueStart", "BM_MixerCallbackModule",
        "BM_ModuleRender"]


def run_suite():
    reps = "3" if quick else "5"
    command = [os.path.join(build, "bench", "vornex_bench"), "--benchmark_format=json",
               "--benchmark_repetitions=" + reps, "--benchmark_report_aggregates_only=true"]
    if not wanted("suite"):
        command.append("--benchmark_filter=^(" + "|".join(RIPS) + ")")
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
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


def rips_figures(m):
    record("cd_track_play of a 5-minute FLAC track / ffmpeg decoding it",
           seconds(m["BM_CdTrackPlayFlacFiveMinutes/real_time"]) /
           seconds(m["BM_FfmpegDecodeFlacFiveMinutes/real_time"]), "x", 1, "<")
    record("30 s from the middle of a 60-minute FLAC file",
           seconds(m["BM_CdRangeFlacHourMiddle/real_time"]) * 1e3, "ms", 50, "<")
    record("module cue start", seconds(m["BM_ModuleCueStart/real_time"]) * 1e3, "ms", 5, "<")
    record("mixer_callback, 1024 frames, module and 2 channels",
           seconds(m["BM_MixerCallbackModule/manual_time"]) * 1e6, "us", 40)
    results.append(("module rendering, 1024 frames (renderer thread)",
                    seconds(m["BM_ModuleRender"]) * 1e6, "us", "(reported)", True))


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


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def frames_reported(err):
    return [int(l.split()[1]) for l in err.splitlines() if l.startswith("frames: ")]


class WindowRun:
    """The player in a window on a virtual display, its frames counted by present_counter.so."""

    def __init__(self, display, counter, args):
        # The player's settings and saves stay out of $HOME.
        self.config = tempfile.TemporaryDirectory()
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   LD_PRELOAD=counter, VORNEX_CONFIG_DIR=self.config.name)
        self.xenv = dict(os.environ, DISPLAY=display)
        self.player = subprocess.Popen([vornex] + args, env=env, stderr=subprocess.PIPE,
                                       text=True)
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "^Velmorrow$"],
                               env=self.xenv, capture_output=True, text=True,
                               timeout=30).stdout.split()
        if not found:
            raise RuntimeError("the player's window did not appear")
        self.window = found[0]

    def measure(self, settle, seconds):
        """CPU seconds and frames presented over `seconds`, after `settle` seconds."""
        time.sleep(settle)
        os.kill(self.player.pid, signal.SIGUSR1)
        cpu0, start = cpu_seconds(self.player.pid), time.time()
        time.sleep(seconds)
        os.kill(self.player.pid, signal.SIGUSR1)
        cpu1, wall = cpu_seconds(self.player.pid), time.time() - start
        return cpu1 - cpu0, wall

    def finish(self):
        subprocess.run(["xdotool", "key", "--window", self.window, "ctrl+Escape"], env=self.xenv,
                       stderr=subprocess.DEVNULL)
        err = self.player.communicate(timeout=30)[1]
        return frames_reported(err)

    def kill(self):
        if self.player.poll() is None:
            self.player.kill()
            self.player.wait()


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
    run = None
    try:
        display = ":" + server.stdout.readline().strip()
        demo = os.path.join(build, "data")

        # The demo's title shot: a fade-in, then a still picture.
        run = WindowRun(display, counter, ["--data", demo, "--seed", "1"])
        start = time.time()
        cpu, wall = run.measure(2, 10)
        still_cpu = cpu / wall
        total_cpu, total_wall = cpu_seconds(run.player.pid), time.time() - start
        frames = run.finish()
        results.append(("window on Xvfb: CPU time over the run", total_cpu, "s", "(reported)",
                        True))
        results.append(("window on Xvfb: frames presented per second", frames[-1] / total_wall,
                        "fps", "(reported)", True))
        record("window, still shot: CPU seconds per second", still_cpu, "s/s", 0.03, "<")

        # A shot that loops an animation at 12 frames per second: every frame is presented.
        with tempfile.TemporaryDirectory() as tmp:
            game = os.path.join(tmp, "anim")
            subprocess.run([os.path.join(build, "tools", "benchgame", "benchgame"), game, "anim"],
                           check=True)
            run = WindowRun(display, counter, ["--data", game, "--nosound"])
            cpu, wall = run.measure(1, 10)
            frames = run.finish()
        presented = frames[1] - frames[0]
        # 72 ticks per second, 6 ticks a frame; the stretch may cut a frame at either end.
        steps = wall * 12
        record("window, animated shot: frames presented / animation frames", presented / steps,
               "x", round((steps - 2) / steps, 3), ">=")
        # Today's loop, which presented every frame, took 0.28 s/s on this shot.
        record("window, animated shot: CPU seconds per second", cpu / wall, "s/s", 0.28)
    finally:
        if run:
            run.kill()
        server.terminate()
        server.wait()


def paused_window_figures():
    """CPU time per second of a window paused with P, then minimised (under openbox, which
    minimises windows on Xvfb); the budget is 0.02 CPU seconds per second for each."""
    if not all(shutil.which(p) for p in ("Xvfb", "xdotool", "openbox")):
        results.append(("paused window: Xvfb, xdotool or openbox missing", 0, "", "(skipped)",
                        True))
        return
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1600x1200x24",
                               "-nolisten", "tcp"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    helpers = []
    player = None
    try:
        display = ":" + server.stdout.readline().strip()
        xenv = dict(os.environ, DISPLAY=display)
        helpers.append(subprocess.Popen(["openbox"], env=xenv, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
        time.sleep(1)
        with tempfile.TemporaryDirectory() as config:
            env = dict(xenv, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                       VORNEX_CONFIG_DIR=config)
            player = subprocess.Popen([vornex, "--data", os.path.join(build, "data"), "--seed",
                                       "1"], env=env, stderr=subprocess.DEVNULL)
            window = ""
            deadline = time.time() + 30
            while not window and time.time() < deadline:
                window = (subprocess.run(["xdotool", "search", "--sync", "--name",
                                          "^Velmorrow$"], env=xenv, capture_output=True,
                                         text=True, timeout=30).stdout.split() or [""])[0]
            if not window:
                raise RuntimeError("the player's window did not appear")
            time.sleep(2)

            def cpu_per_second(label):
                time.sleep(1)
                before = cpu_seconds(player.pid)
                start = time.time()
                time.sleep(10)
                used = cpu_seconds(player.pid) - before
                record(label, used / (time.time() - start), "s/s", 0.02, "<")

            subprocess.run(["xdotool", "key", "--window", window, "p"], env=xenv)
            cpu_per_second("window paused on Xvfb: CPU seconds per second")
            subprocess.run(["xdotool", "key", "--window", window, "p"], env=xenv)
            subprocess.run(["xdotool", "windowminimize", "--sync", window], env=xenv)
            cpu_per_second("window minimised on Xvfb: CPU seconds per second")
            player.terminate()
            player.wait(timeout=30)
    finally:
        if player and player.poll() is None:
            player.kill()
            player.wait()
        for h in helpers:
            h.terminate()
            h.wait()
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


def web_figures():
    if not os.path.isfile(os.path.join(site, "index.html")):
        results.append((f"web: no site in {site} (scripts/build-web)", 0, "", "(skipped)", True))
        return
    files = [os.path.join(site, f) for f in os.listdir(site)]
    total = sum(os.path.getsize(f) for f in files)
    code = sum(os.path.getsize(f) for f in files if f.endswith((".wasm", ".js")))
    record("web: the site, every file", total / 1e6, "MB", 8)
    record("web: its code (.wasm and .js files)", code / 1e6, "MB", 2.5)
    with tempfile.TemporaryDirectory() as tmp:
        game = os.path.join(tmp, "anim")
        subprocess.run([os.path.join(build, "tools", "benchgame", "benchgame"), game, "anim"],
                       check=True)
        out = subprocess.run(["node", os.path.join(os.path.dirname(__file__), "web_figures.mjs"),
                              site, game, "3" if quick else "5"],
                             check=True, capture_output=True, text=True).stdout
    f = json.loads(out)
    # Each load in a new browser: nothing comes from a cache. The title is drawn once its
    # fade-in is done (the fade takes under a second of the game's time).
    record("web: title drawn after page load, the slowest load", max(f["titleMs"]), "ms", 3000)
    results.append(("web: title drawn after page load, median", statistics.median(f["titleMs"]),
                    "ms", "(reported)", True))
    results.append(("web: the title's first frame after page load, median",
                    statistics.median(f["firstFrameMs"]), "ms", "(reported)", True))
    # The animated shot at 12 frames a second: every step is composed at the first animation
    # frame the browser gives after its deadline, and the loop never holds the browser up for a
    # display frame. Headless Chromium on a loaded machine now and then gives no animation
    # frame for 80-100 ms, an empty page as well; the steps after such a gap are counted
    # apart.
    frame = f["frameMs"]
    results.append(("web: the display's frame interval", frame, "ms", "(reported)", True))
    record("web, animated shot: the latest step after its deadline", f["lateKeptMs"], "ms",
           round(frame, 1))
    results.append(("web, animated shot: the same, after the browser's gaps too", f["lateMaxMs"],
                    "ms", "(reported)", True))
    results.append(("web, animated shot: the browser's gaps (> 1.5 frames)", f["browserGaps"], "",
                    "(reported)", True))
    record("web, animated shot: the game loop's longest turn", f["turnMaxMs"], "ms",
           round(frame, 1), "<")
    steps = f["seconds"] * 12
    record("web, animated shot: frames presented / animation frames", f["presented"] / steps,
           "x", round((steps - 2) / steps, 3), ">=")
    record("web: console errors and warnings, failed requests", len(f["errors"]), "", 0)
    for e in f["errors"]:
        print(e, file=sys.stderr)

if wanted("suite") or wanted("rips"):
    medians = run_suite()
    if wanted("suite"):
        suite_figures(medians)
    if wanted("rips"):
        rips_figures(medians)
if wanted("process"):
    process_figures()
if wanted("window"):
    window_figures()
if wanted("paused"):
    paused_window_figures()
if wanted("check"):
    check_figures()
if wanted("web"):
    web_figures()

width = max(len(r[0]) for r in results)
failed = 0
for figure, value, unit, budget, ok in results:
    mark = "ok" if ok else "MISSED"
    failed += not ok
    print(f"{figure:<{width}}  {value:10.3f} {unit:<4} {budget:<12} {mark}")
print(f"{len(results) - failed} of {len(results)} figures within budget" if not failed
      else f"{failed} budget(s) missed")
sys.exit(1 if failed else 0)
