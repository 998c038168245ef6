#!/usr/bin/env python3
"""Runs every benchmark and prints one line per figure: name, ours, baseline, ratio, goal, met; first
the Linux program's table, then the Windows program's, measured under Wine (wine_bench.py).

    run.py LINUX_BUILD WINDOWS_BUILD [linux|windows]

Every figure is a ratio of two things measured side by side in this run; each is the median of
at least five runs after a warm-up.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from xvfb import SessionBus, Xvfb  # noqa: E402
import wine_bench  # noqa: E402

RUNS = 5
# Scratch folders of the runs (XDG_RUNTIME_DIR, working folder), removed at the end.
SCRATCH = tempfile.TemporaryDirectory(prefix="tamberly-bench-")


def scratch(name):
    folder = os.path.join(SCRATCH.name, name)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    return folder


def environment(platform, display=None):
    runtime = scratch("runtime")
    env = {"PATH": os.environ["PATH"], "HOME": os.environ.get("HOME", "/tmp"), "XDG_RUNTIME_DIR": runtime,
           "LANG": "C.UTF-8", "QT_QPA_PLATFORM": platform}
    if display:
        env["DISPLAY"] = display
    return env


def session_bus(env):
    """A session bus of the run's own in ENV's runtime folder, as a desktop has, for both programs alike."""
    bus = SessionBus(env["XDG_RUNTIME_DIR"], env)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    return bus


def line(name, ours, baseline, unit, goal_text, met, ratio=None):
    """One figure: MET judges the ratio against the goal; None for a figure shown beside a goal's."""
    if ratio is None:
        ratio = ours / baseline if baseline else float("inf")
    verdict = "-" if met is None else "met" if met(ratio) else "NOT MET"
    print(f"{name:<34} {ours:>12.4g} {unit:<6} {baseline:>12.4g} {unit:<6} {ratio:>7.3f}  "
          f"{goal_text:<12} {verdict}", flush=True)
    return ratio


def startup_and_memory(build, program):
    xvfb = Xvfb()
    bus = None
    try:
        env = environment("xcb", xvfb.display)
        bus = session_bus(env)
        watch = os.path.join(build, "bench", "map_watch")
        baseline = os.path.join(build, "bench", "baseline_window")
        results = {"ours": [], "baseline": [], "fonts": []}
        workdir = scratch("work")
        commands = (("ours", [program]), ("baseline", [baseline]), ("fonts", [baseline, "--fonts"]))
        for attempt in range(RUNS + 1):
            for name, command in commands:
                out = subprocess.run([watch, *command], env=env, cwd=workdir, capture_output=True, text=True,
                                     check=True, timeout=60).stdout.split()
                if attempt > 0:  # the first round warms the caches
                    results[name].append((float(out[0]), int(out[1])))
        ms = {k: statistics.median(v[0] for v in results[k]) for k in results}
        rss = {k: statistics.median(v[1] for v in results[k]) for k in results}
        # The goals stand against the baseline that loads its font before the map, as a text box makes
        # any window do; the bare baseline's figures are shown beside them.
        line("start-up vs baseline --fonts", ms["ours"], ms["fonts"], "ms", "<= 1.1 x", lambda r: r <= 1.1)
        line("start-up vs bare baseline", ms["ours"], ms["baseline"], "ms", "shown", None)
        line("memory vs baseline --fonts", rss["ours"] / 1024, rss["fonts"] / 1024, "MiB", "<= 1.1 x",
             lambda r: r <= 1.1)
        line("memory vs bare baseline", rss["ours"] / 1024, rss["baseline"] / 1024, "MiB", "shown", None)
    finally:
        if bus:
            bus.close()
        xvfb.close()


def cpu_seconds(pid):
    # schedstat counts each thread's time on a CPU in nanoseconds; the tick-sampled utime and stime of
    # /proc/PID/stat misjudge a process that wakes for a few microseconds every millisecond.
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
            total += int(schedstat.read().split()[0])
    return total / 1e9


def idle_cost(build, program, platform, seconds=10.0, runs=7):
    xvfb = Xvfb() if platform == "xcb" else None
    bus = None
    try:
        env = environment(platform, xvfb.display if xvfb else None)
        bus = session_bus(env)
        baseline = os.path.join(build, "bench", "baseline_window")
        workdir = scratch("work")
        samples = {"ours": [], "baseline": []}
        for attempt in range(runs + 1):
            # Both left alone at the same time, so the machine's noise falls on both alike.
            processes = {"ours": subprocess.Popen([program], env=env, cwd=workdir),
                         "baseline": subprocess.Popen([baseline, "--timer"], env=env, cwd=workdir)}
            time.sleep(1.0)  # past start-up
            before = {k: (cpu_seconds(p.pid), time.monotonic()) for k, p in processes.items()}
            time.sleep(seconds if attempt > 0 else 2.0)
            after = {k: (cpu_seconds(p.pid), time.monotonic()) for k, p in processes.items()}
            for name, process in processes.items():
                process.terminate()
                process.wait()
                if attempt > 0:
                    samples[name].append((after[name][0] - before[name][0]) / (after[name][1] - before[name][1]))
        ours = statistics.median(samples["ours"])
        base = statistics.median(samples["baseline"])
        # The machine's load swings both of a pair alike, so the figure is the median of the pairs' ratios.
        ratio = statistics.median(o / b for o, b in zip(samples["ours"], samples["baseline"]))
        line(f"idle CPU, {platform}", ours * 100, base * 100, "% core", "<= 1.2 x", lambda r: r <= 1.2, ratio)
        spread = ", ".join(f"{o * 100:.2f}/{b * 100:.2f}" for o, b in zip(samples["ours"], samples["baseline"]))
        print(f"{'':<34} runs, ours/baseline: {spread}", flush=True)
    finally:
        if bus:
            bus.close()
        if xvfb:
            xvfb.close()


def generation(build):
    out = subprocess.run([os.path.join(build, "bench", "bench_generator"), "--benchmark_format=json",
                          f"--benchmark_repetitions={RUNS}", "--benchmark_report_aggregates_only=true",
                          "--benchmark_min_time=0.2"], capture_output=True, text=True, check=True).stdout
    medians = {b["run_name"]: b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"}
    draw = medians["rawDrawBulk"]["real_time"] / 509
    print(f"{'raw draw, one at a time':<34} {medians['rawDraw']['real_time']:>12.4g} ns", flush=True)
    print(f"{'raw draw, in bulk (the floor)':<34} {draw:>12.4g} ns", flush=True)
    print(f"{'tick (reseed + draw)':<34} {medians['tick']['real_time']:>12.4g} ns", flush=True)
    for style in ("euphonious", "mixed"):
        for length in (8, 254):
            run = medians[f"{style}/{length}"]
            draws = run["draws"]
            most = {("mixed", 254): 1.5, ("euphonious", 254): 3.0}.get((style, length))
            goal = f"<= {most:g} x" if most else "shown"
            line(f"{style} {length} vs its {int(draws)} draws", run["real_time"], draws * draw, "ns", goal,
                 (lambda r, most=most: r <= most) if most else None)


def timed(command, runs=RUNS):
    samples = []
    for attempt in range(runs + 1):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        if attempt > 0:
            samples.append(time.perf_counter() - start)
    return statistics.median(samples)


def peers(build):
    ours = os.path.join(build, "bench", "print_passwords")
    # Throughput in passwords per second, whole processes. Each side prints enough that its start-up
    # and the machine's jitter fade: ours is fast, so it prints more; apg takes about 25 ms a password.
    rows = [
        ("mixed 254 vs pwgen -s 254", 200000, ["mixed", "254"], 20000, ["pwgen", "-s", "254"], ">= 50 x",
         lambda r: r >= 50),
        ("euphonious 8 vs pwgen 8", 1000000, ["euphonious", "8"], 100000, ["pwgen", "8"], "shown", None),
        ("mixed 254 vs apg -a 1 -m 254", 200000, ["mixed", "254"], 100,
         ["apg", "-a", "1", "-m", "254", "-x", "254", "-n"], "shown", None),
    ]
    for name, n_ours, mine, n_theirs, theirs, goal, met in rows:
        t_ours = timed([ours, *mine, str(n_ours)])
        t_theirs = timed([*theirs, str(n_theirs)])
        line(name, n_ours / t_ours, n_theirs / t_theirs, "pw/s", goal, met)


def main():
    if len(sys.argv) < 3 or (len(sys.argv) > 3 and sys.argv[3] not in ("linux", "windows")):
        print("usage: run.py LINUX_BUILD WINDOWS_BUILD [linux|windows]", file=sys.stderr)
        return 2
    build, windows_build = (os.path.abspath(path) for path in sys.argv[1:3])
    only = sys.argv[3] if len(sys.argv) > 3 else None
    header = f"{'figure':<34} {'ours':>12} {'':<6} {'baseline':>12} {'':<6} {'ratio':>7}  {'goal':<12} met"
    if only != "windows":
        program = os.path.join(build, "frontends", "qt", "tamberly")
        print("Linux: the Qt program", flush=True)
        print(header)
        generation(build)
        peers(build)
        startup_and_memory(build, program)
        idle_cost(build, program, "offscreen")
        idle_cost(build, program, "xcb")
    if only != "linux":
        print("\nWindows: tamberly.exe under Wine", flush=True)
        print(header)
        wine_bench.run(line, windows_build, build)
    return 0


if __name__ == "__main__":
    sys.exit(main())
