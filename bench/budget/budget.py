#!/usr/bin/env python3
"""The budget of docs/performance.md, measured side by side with its baselines in one run.

    budget.py --farm FARM --assets ASSETS --empty EMPTY_SDL [--render-bench RENDER]
              [--runs N] [--games N] [--skip window,road,render]

Start-up: from the process start (the spawn) to the end of the first drawn frame, the median of
N runs, found as the moment the "startup" line reaches the trace (polled every 0.5 ms); the
trace's own figure is shown beside it. Every program runs in turn within each round, so load on
the machine falls on all of them alike. Memory: the peak resident size (GNU time's %M). Windows
run on one Xvfb server started here, so its start-up is not counted.

Figures: headless and windowed start-up of the game, with --games N mini-games listed (copies of
carrots) and of `farm --help`, against the empty SDL program with the same renderer and size;
the road (tests/e2e/carrots.script without its shots) headless without drawing, headless with
every frame drawn by the software renderer, and in a window under Xvfb, each with its peak memory
and speed; the preference writes of the road; the render benchmark's engine / bare SDL ratios.
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ROAD = os.path.join(ROOT, "tests", "e2e", "carrots.script")


def log(text):
    print(text, flush=True)


def wait_for_startup(proc, trace, limit=60.0):
    """Seconds from now until the trace holds a "startup" line (polled), and that line."""
    begin = time.monotonic()
    while time.monotonic() - begin < limit:
        try:
            with open(trace) as f:
                for line in f:
                    if '"startup"' in line:
                        return time.monotonic(), json.loads(line)
        except (FileNotFoundError, json.JSONDecodeError):
            pass
        if proc.poll() is not None:
            break
        time.sleep(0.0005)
    return None, None


def timed_start(cmd, trace, env, limit=60.0):
    """Milliseconds from the spawn to the startup line, and the trace's own figure."""
    if os.path.exists(trace):
        os.remove(trace)
    t0 = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen, line = wait_for_startup(proc, trace, limit)
    try:
        proc.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if seen is None:
        return None, None
    return (seen - t0) * 1000.0, line.get("ms")


def timed_run(cmd, env):
    """Wall milliseconds of a whole run (for --help)."""
    t0 = time.monotonic()
    subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.monotonic() - t0) * 1000.0


def peak_run(cmd, env, work, name, timeout=1200):
    """Runs under GNU time; returns (peak MB, exit status)."""
    out = os.path.join(work, name + ".rss")
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out] + cmd, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
    with open(out) as f:
        kb = int(f.read().split()[-1])
    return kb / 1024.0, proc.returncode


def road_speed(trace):
    """Game seconds over wall seconds after the first frame, and the frames' work median."""
    start = last = None
    works = []
    for line in open(trace):
        r = json.loads(line)
        if r.get("kind") == "startup":
            start = r
        elif r.get("kind") == "frame":
            last = r
            works.append(r["work_ms"])
    if not start or not last:
        return None, None, None
    game = last["t"] - start["t"]
    wall = last["wall"] - start["wall"]
    works.sort()
    return game, wall, works[len(works) // 2] if works else None


def prefs_writes(trace):
    """The preference writes the trace reports (one line each) and their totals at the exit."""
    rows, total = [], {}
    for line in open(trace):
        if '"prefs' in line:
            r = json.loads(line)
            if r.get("kind") == "prefs":
                rows.append(r)
            elif r.get("kind") == "prefs_total":
                total = r
    return rows, total


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, digits=0, unit=""):
    if v is None:
        return "-"
    return f"{v:.{digits}f}{unit}"


class Xvfb:
    def __init__(self):
        self.proc = None
        self.display = None

    def start(self):
        if not shutil.which("Xvfb"):
            return False
        for n in range(90, 140):
            if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            self.proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x720x24", "-nolisten",
                                          "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    self.display = f":{n}"
                    return True
                if self.proc.poll() is not None:
                    break
                time.sleep(0.05)
            self.stop()
        return False

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait()
        self.proc = None


def nine_games_scene(work, games):
    """A game scene with carrots and games-1 copies of it, each a root object of its own."""
    path = os.path.join(work, f"game{games}.json")
    with open(os.path.join(ROOT, "assets", "scenes", "game.json")) as f:
        text = f.read()
    extra = "".join(f',\n  {{"piece": "scenes/carrots/carrots.json", "name": "CarrotsCopy{i}", '
                    f'"active": false}}' for i in range(1, games))
    text = re.sub(r'(\{"include": "scenes/carrots/carrots.json"\})', r"\1" + extra.replace("\\", "\\\\"),
                  text)
    with open(path, "w") as f:
        f.write(text)
    return path


def render_ratios(bench, runs):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    cmd = [bench, "--benchmark_filter=/(5000|10000)/", f"--benchmark_repetitions={runs}",
           "--benchmark_report_aggregates_only=true"]
    out = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=3600).stdout
    table = {}
    section = None
    for line in out.splitlines():
        if line.startswith("wall ms"):
            section = "wall"
        elif line.startswith("main-thread CPU"):
            section = "cpu"
        m = re.match(r"^(\d+)\s+(still|turning)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)",
                     line)
        if m and section:
            n, motion = int(m.group(1)), m.group(2)
            e, c, g = float(m.group(3)), float(m.group(4)), float(m.group(5))
            table[(section, n, motion)] = (e, c, g, e / min(c, g))
    return table


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--farm", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--empty", required=True, help="farm_bench_empty_sdl")
    ap.add_argument("--render-bench", help="farm_bench_render")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--games", type=int, default=9)
    ap.add_argument("--skip", default="", help="comma list of: window, road, render, startup")
    ap.add_argument("--json", help="also write the figures here")
    args = ap.parse_args()
    skip = set(s for s in args.skip.split(",") if s)
    farm, assets, empty = args.farm, args.assets, args.empty
    work = tempfile.mkdtemp(prefix="farm-budget-")
    figures = {}
    xvfb = Xvfb()
    try:
        base_env = dict(os.environ)
        base_env.pop("DISPLAY", None)
        have_window = "window" not in skip and xvfb.start()
        win_env = dict(base_env, DISPLAY=xvfb.display or "")
        road = os.path.join(work, "road.script")
        with open(ROAD) as f, open(road, "w") as out:
            out.writelines(l for l in f if not l.startswith("shot "))
        nine = nine_games_scene(work, args.games)
        data = os.path.join(work, "data")

        def farm_cmd(*extra, trace=None):
            cmd = [farm, "--assets", assets, "--data-dir", data]
            if trace:
                cmd += ["--trace", trace]
            return cmd + list(extra)

        if "startup" not in skip:
            log(f"==> start-up, {args.runs} rounds (spawn to the first drawn frame)")
            kinds = {
                "empty_headless": lambda t: ([empty, "--headless", "--trace", t], base_env),
                "farm_headless": lambda t: (farm_cmd("--headless", "--draw-frames", "--frames", "1",
                                                     trace=t), base_env),
                "farm_headless_games": lambda t: (farm_cmd("--headless", "--draw-frames", "--frames",
                                                           "1", "--scene", nine, trace=t), base_env),
            }
            if have_window:
                kinds["empty_window"] = lambda t: ([empty, "--frames", "3", "--trace", t], win_env)
                kinds["farm_window"] = lambda t: (farm_cmd("--frames", "3", trace=t), win_env)
                kinds["farm_window_games"] = lambda t: (farm_cmd("--frames", "3", "--scene", nine,
                                                                 trace=t), win_env)
            samples = {k: [] for k in kinds}
            own = {k: [] for k in kinds}
            helps = []
            for i in range(args.runs):
                for kind, make in kinds.items():
                    shutil.rmtree(data, ignore_errors=True)
                    trace = os.path.join(work, kind + ".jsonl")
                    cmd, env = make(trace)
                    ms, figure = timed_start(cmd, trace, env)
                    samples[kind].append(ms)
                    own[kind].append(figure)
                helps.append(timed_run([farm, "--help"], base_env))
            for kind in kinds:
                figures[kind] = {"ms": median(samples[kind]), "trace_ms": median(own[kind]),
                                 "min": min((v for v in samples[kind] if v), default=None),
                                 "max": max((v for v in samples[kind] if v), default=None)}
            figures["farm_help"] = {"ms": median(helps)}
            libs = subprocess.run(["ldd", farm], capture_output=True, text=True).stdout
            figures["farm_libraries"] = len([l for l in libs.splitlines() if "=>" in l or "ld-linux" in l])

        if "road" not in skip:
            log("==> the road headless, no drawing")
            shutil.rmtree(data, ignore_errors=True)
            t = os.path.join(work, "road.jsonl")
            mb, rc = peak_run(farm_cmd("--headless", "--seed", "1", "--script", road, trace=t),
                              base_env, work, "road")
            game, wall, work_ms = road_speed(t)
            writes, total = prefs_writes(t)
            figures["road"] = {"peak_mb": mb, "exit": rc, "game_s": game, "wall_s": wall,
                               "speed": game / wall if wall else None, "work_median_ms": work_ms}
            figures["prefs"] = {"writes": len(writes),
                                "keys": sum(w.get("keys", 0) for w in writes),
                                "write_ms": total.get("write_ms", 0),
                                "main_ms": total.get("main_ms", 0),
                                "first_frame_writes": len([w for w in writes
                                                           if w.get("committed_frame", 0) <= 1])}
            # Preference renames counted by the kernel: the same figure for any build.
            if shutil.which("strace"):
                shutil.rmtree(data, ignore_errors=True)
                st = os.path.join(work, "strace.txt")
                subprocess.run(["strace", "-f", "-qq", "-e", "trace=rename,renameat,renameat2,fsync,fdatasync",
                                "-o", st] + farm_cmd("--headless", "--seed", "1", "--script", road),
                               env=base_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                text = open(st).read()
                figures["prefs"]["renames"] = len(re.findall(r"rename.*prefs\.json\.tmp", text))
                figures["prefs"]["fsyncs"] = len(re.findall(r"\b(fsync|fdatasync)\(", text))
            log("==> the road headless, every frame drawn (software renderer)")
            for label, extra in (("road_drawn", []), ("road_drawn_games", ["--scene", nine])):
                shutil.rmtree(data, ignore_errors=True)
                t = os.path.join(work, label + ".jsonl")
                mb, rc = peak_run(farm_cmd("--headless", "--draw-frames", "--seed", "1", "--script",
                                           road, *extra, trace=t), base_env, work, label)
                game, wall, work_ms = road_speed(t)
                figures[label] = {"peak_mb": mb, "exit": rc, "game_s": game, "wall_s": wall,
                                  "speed": game / wall if wall else None, "work_median_ms": work_ms}
            if have_window:
                log("==> the road in a window under Xvfb (real time), and the empty SDL window")
                shutil.rmtree(data, ignore_errors=True)
                t = os.path.join(work, "road_window.jsonl")
                mb, rc = peak_run(farm_cmd("--seed", "1", "--script", road, trace=t), win_env, work,
                                  "road_window")
                game, wall, work_ms = road_speed(t)
                figures["road_window"] = {"peak_mb": mb, "exit": rc, "game_s": game,
                                          "work_median_ms": work_ms}
                mb, rc = peak_run([empty, "--seconds", "10"], win_env, work, "empty_window")
                figures["empty_window_peak"] = {"peak_mb": mb}
                mb, rc = peak_run(farm_cmd("--frames", "3"), win_env, work, "farm_window_first")
                figures["farm_window_first_peak"] = {"peak_mb": mb}
            mb, rc = peak_run([empty, "--headless", "--frames", "60"], base_env, work, "empty_headless")
            figures["empty_headless_peak"] = {"peak_mb": mb}

        if args.render_bench and "render" not in skip:
            log("==> the render benchmark (offscreen GL), 5,000 and 10,000 sprites")
            figures["render"] = {f"{s}/{n}/{m}": v for (s, n, m), v in
                                 render_ratios(args.render_bench, 3).items()}
    finally:
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)

    log("")
    log("figure                                            value")
    def row(name, value):
        log(f"{name:<50}{value}")
    f = figures
    if "farm_headless" in f:
        eh, fh, fg = f["empty_headless"], f["farm_headless"], f["farm_headless_games"]
        row("start-up headless, empty SDL program", fmt(eh["ms"], 1, " ms"))
        row("start-up headless, farm", f"{fmt(fh['ms'], 1, ' ms')} (trace {fmt(fh['trace_ms'], 1)},"
            f" {fmt(fh['ms'] / eh['ms'] if eh['ms'] else None, 1)} x empty)")
        row(f"start-up headless, farm with {args.games} games", f"{fmt(fg['ms'], 1, ' ms')} (trace "
            f"{fmt(fg['trace_ms'], 1)})")
        if "farm_window" in f:
            ew, fw, fwg = f["empty_window"], f["farm_window"], f["farm_window_games"]
            row("start-up window, empty SDL program", fmt(ew["ms"], 1, " ms"))
            row("start-up window, farm", f"{fmt(fw['ms'], 1, ' ms')} (trace {fmt(fw['trace_ms'], 1)},"
                f" {fmt(fw['ms'] / ew['ms'] if ew['ms'] else None, 2)} x empty)")
            row(f"start-up window, farm with {args.games} games",
                f"{fmt(fwg['ms'], 1, ' ms')} ({fmt(fwg['ms'] / ew['ms'] if ew['ms'] else None, 2)} x empty)")
        row("farm --help", f"{fmt(f['farm_help']['ms'], 1, ' ms')}, {f['farm_libraries']} libraries")
    if "road" in f:
        r = f["road"]
        row("road headless, no drawing: peak", fmt(r["peak_mb"], 1, " MB"))
        row("road headless, no drawing: speed", f"{fmt(r['speed'], 0, ' x real time')}")
        for label, name in (("road_drawn", "every frame drawn"),
                            ("road_drawn_games", f"every frame drawn, {args.games} games")):
            r = f[label]
            row(f"road headless, {name}: peak", fmt(r["peak_mb"], 1, " MB"))
            row(f"road headless, {name}: speed", f"{fmt(r['speed'], 1, ' x real time')}"
                f" (frame work median {fmt(r['work_median_ms'], 2, ' ms')})")
        row("empty SDL program headless: peak", fmt(f["empty_headless_peak"]["peak_mb"], 1, " MB"))
        if "road_window" in f:
            ew = f["empty_window_peak"]["peak_mb"]
            row("empty SDL window: peak", fmt(ew, 1, " MB"))
            row("farm window, first frames: peak", fmt(f["farm_window_first_peak"]["peak_mb"], 1, " MB"))
            row("road in a window: peak", f"{fmt(f['road_window']['peak_mb'], 1, ' MB')} (empty + "
                f"{fmt(f['road_window']['peak_mb'] - ew, 1)} MB)")
        p = f["prefs"]
        row("road: preference writes (renames, fsyncs)",
            f"{p.get('renames', '-')} renames, {p.get('fsyncs', '-')} fsyncs")
        if p["writes"]:
            row("road: preference writes traced",
                f"{p['writes']} writes of {p['keys']} changed keys, {p['first_frame_writes']} in the"
                f" first frame; writer {fmt(p['write_ms'], 2, ' ms')}, main thread "
                f"{fmt(p['main_ms'], 2, ' ms')} ({fmt(100 * p['main_ms'] / p['write_ms'] if p['write_ms'] else None, 0, ' %')})")
    if "render" in f:
        for key, (e, c, g, ratio) in sorted(f["render"].items()):
            row(f"render {key}", f"engine {e:.2f} ms, CopyEx {c:.2f}, Geometry {g:.2f}: "
                f"{ratio:.2f} x the faster bare SDL")
    if args.json:
        with open(args.json, "w") as out:
            json.dump(figures, out, indent=1, default=str)


if __name__ == "__main__":
    sys.exit(main())
