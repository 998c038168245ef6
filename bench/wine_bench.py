"""The Windows program's figures, measured under Wine for bench/run.py: every figure a ratio to a floor
built with the same toolchain and flags and run the same way in the same run.
"""

import contextlib
import io
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "scripts"), os.path.join(HERE, "..", "tests", "e2e", "wine")]
import wine_prefix  # noqa: E402
from xvfb import Xvfb  # noqa: E402

RUNS = 5
PASSWORDS = 1000000
MiB = 1024 * 1024
KiB = 1024
SIZE_GOAL_KIB = 640
# After the map the window paints; its peak counts that too.
LINGER_MS = 500
# Wine's services keep starting for a moment after the first window.
IDLE_SETTLE_SECONDS = 3.0


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        return re.search(rf"^{name}:\w+=(.*)$", cache.read(), re.M).group(1)


class Prefixes:
    """The booted template of the end-to-end tests, made once, and copies of it, each with its home."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.template = os.path.join(scratch, "template")
        # Its timings would land in the middle of the table.
        with contextlib.redirect_stdout(io.StringIO()):
            wine_prefix.make_template(self.template)

    def copy(self, name, display):
        root = os.path.join(self.scratch, name)
        os.makedirs(os.path.join(root, "home"))
        prefix = os.path.join(root, "prefix")
        wine_prefix.copy_prefix(self.template, prefix)
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700)
        return wine_prefix.wine_env(prefix, self.template, os.path.join(root, "home"),
                                    {"DISPLAY": display, "XDG_RUNTIME_DIR": runtime,
                                     "CUPS_SERVER": os.path.join(root, "no-scheduler.sock")})


def prefix_processes(prefix):
    """The ids of every process of PREFIX, its wineserver and Wine's own services included."""
    mark = f"WINEPREFIX={prefix}".encode() + b"\0"
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if mark in environ.read():
                    pids.append(int(pid))
        except OSError:
            pass  # ended meanwhile, or not ours to read
    return pids


def prefix_cpu(prefix):
    """CPU nanoseconds so far of every thread of PREFIX's processes, by process and thread id. Threads
    come and go in Wine's services, so a difference is taken thread by thread."""
    times = {}
    for pid in prefix_processes(prefix):
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                    times[pid, int(task)] = int(schedstat.read().split()[0])
        except OSError:
            pass  # ended meanwhile
    return times


def wait_for_desktop(prefix, timeout=60.0):
    def command_line(pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                return cmdline.read().decode("utf-8", "replace")
        except OSError:
            return ""
    deadline = time.monotonic() + timeout
    while not any("explorer.exe" in command_line(pid) for pid in prefix_processes(prefix)):
        if time.monotonic() > deadline:
            raise RuntimeError(f"Wine made no desktop for {prefix} within {timeout:.0f} s")
        time.sleep(0.1)


def startup_and_memory(line, env, program, floor, imports, watch):
    """Start-up to the first map and peak RSS of the process that runs the exe, program and floor
    alternately, with the prefix's wineserver and services kept up between runs by an idle process, as
    a Windows system has its services running before a program starts."""
    keeper = subprocess.Popen(["wine", "cmd.exe"], env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        # A program that starts while the keeper's Wine is still making the desktop can wait for ever.
        wait_for_desktop(env["WINEPREFIX"])
        wine = shutil.which("wine")
        commands = {"ours": [program], "floor": [floor], "loads": [floor, "--load", *imports]}
        results = {name: [] for name in commands}
        for attempt in range(RUNS + 1):
            for name, command in commands.items():
                out = subprocess.run([watch, "--linger", str(LINGER_MS), wine, *command], env=env,
                                     capture_output=True, text=True, check=True, timeout=120).stdout.split()
                if attempt > 0:  # the first round warms the caches
                    results[name].append((float(out[0]), int(out[1])))
    finally:
        keeper.stdin.close()
        keeper.wait(timeout=30)
    ms = {name: statistics.median(run[0] for run in runs) for name, runs in results.items()}
    rss = {name: statistics.median(run[1] for run in runs) / 1024 for name, runs in results.items()}
    # The goals stand against the floor that also loads every DLL the program imports: what Wine's DLLs
    # bring with them (bcrypt's GnuTLS, uxtheme) is the system's, not the program's.
    line("start-up vs floor --load DLLs", ms["ours"], ms["loads"], "ms", "<= 1.05 x", lambda r: r <= 1.05)
    line("start-up vs bare floor", ms["ours"], ms["floor"], "ms", "shown", None)
    line("memory vs floor --load DLLs", rss["ours"], rss["loads"], "MiB", "<= 1.1 x", lambda r: r <= 1.1)
    line("memory vs bare floor", rss["ours"], rss["floor"], "MiB", "shown", None)


def idle_cost(line, prefixes, display, program, floor, seconds=10.0, runs=7):
    """CPU time per wall second of every process of each prefix, the program in one and the floor with
    its 1 ms timer in the other, both left alone at the same time; the figure is the median of the
    pairs' ratios."""
    samples = {"ours": [], "floor": []}
    for attempt in range(runs + 1):
        envs = {"ours": prefixes.copy(f"idle-ours-{attempt}", display),
                "floor": prefixes.copy(f"idle-floor-{attempt}", display)}
        commands = {"ours": [program], "floor": [floor, "--timer"]}
        processes = {name: subprocess.Popen(["wine", *commands[name]], env=env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                     for name, env in envs.items()}
        try:
            time.sleep(IDLE_SETTLE_SECONDS)
            before = {name: (prefix_cpu(env["WINEPREFIX"]), time.monotonic()) for name, env in envs.items()}
            time.sleep(seconds if attempt > 0 else 2.0)
            after = {name: (prefix_cpu(env["WINEPREFIX"]), time.monotonic()) for name, env in envs.items()}
        finally:
            for name, process in processes.items():
                process.terminate()
                process.wait(timeout=30)
                wine_prefix.end_wineserver(envs[name])
                shutil.rmtree(os.path.dirname(envs[name]["WINEPREFIX"]), ignore_errors=True)
        if attempt == 0:
            continue
        for name in envs:
            (cpu_before, start), (cpu_after, end) = before[name], after[name]
            used = sum(ns - cpu_before.get(thread, 0) for thread, ns in cpu_after.items())
            samples[name].append(used / 1e9 / (end - start))
    ours = statistics.median(samples["ours"])
    base = statistics.median(samples["floor"])
    ratio = statistics.median(o / b for o, b in zip(samples["ours"], samples["floor"]))
    line("idle CPU, whole prefix", ours * 100, base * 100, "% core", "<= 1.2 x", lambda r: r <= 1.2, ratio)
    spread = ", ".join(f"{o * 100:.2f}/{b * 100:.2f}" for o, b in zip(samples["ours"], samples["floor"]))
    print(f"{'':<34} runs, ours/floor: {spread}", flush=True)


def generation(line, env, generator):
    """PASSWORDS passwords of 254 in each style against the same draws taken raw, in one exe."""
    times = {}
    for attempt in range(RUNS + 1):
        count = PASSWORDS if attempt > 0 else PASSWORDS // 100  # a short warm-up
        out = subprocess.run(["wine", generator, str(count)], env=env, capture_output=True, text=True,
                             check=True, timeout=600).stdout
        if attempt > 0:
            for style, passwords, draws in re.findall(r"^(\w+) ([\d.]+) ([\d.]+)", out, re.M):
                times.setdefault(style, []).append((float(passwords), float(draws)))
    for style, runs in times.items():
        passwords = statistics.median(run[0] for run in runs)
        draws = statistics.median(run[1] for run in runs)
        line(f"{PASSWORDS} {style} 254 vs draws", passwords, draws, "s", "<= 3 x", lambda r: r <= 3.0)


def size_and_imports(line, build, program, scratch, system32):
    stripped = os.path.join(scratch, "tamberly.exe")
    subprocess.run([cache_value(build, "CMAKE_STRIP"), "-o", stripped, program], check=True)
    size = os.path.getsize(stripped)
    line("stripped tamberly.exe", size / KiB, SIZE_GOAL_KIB, "KiB", f"<= {SIZE_GOAL_KIB} KiB", lambda r: r <= 1.0)
    out = subprocess.run([cache_value(build, "CMAKE_OBJDUMP"), "-p", stripped], capture_output=True,
                         text=True, check=True).stdout
    imports = re.findall(r"DLL Name: (\S+)", out)
    # What Wine's system folder holds is what every Windows has; anything else the exe would bring.
    system = {name.lower() for name in os.listdir(system32)}
    foreign = [name for name in imports if name.lower() not in system]
    verdict = "met" if imports and not foreign else f"NOT MET: {', '.join(foreign)}"
    print(f"{'imports, system DLLs only':<34} {', '.join(imports)}  {verdict}", flush=True)
    return imports


def run(line, build, linux_build):
    """BUILD is the mingw-w64 Release build with the benchmarks; LINUX_BUILD holds map_watch. LINE
    prints one figure."""
    build = os.path.abspath(build)
    program = os.path.join(build, "frontends", "win32", "tamberly.exe")
    floor = os.path.join(build, "bench", "baseline_window_win32.exe")
    generator = os.path.join(build, "bench", "bench_generator_win32.exe")
    watch = os.path.join(os.path.abspath(linux_build), "bench", "map_watch")
    scratch = os.path.join(build, "bench", "wine-runs")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    xvfb = Xvfb()
    env = None
    try:
        prefixes = Prefixes(scratch)
        env = prefixes.copy("main", xvfb.display)
        system32 = os.path.join(env["WINEPREFIX"], "drive_c", "windows", "system32")
        imports = size_and_imports(line, build, program, scratch, system32)
        generation(line, env, generator)
        startup_and_memory(line, env, program, floor, imports, watch)
        wine_prefix.end_wineserver(env)
        idle_cost(line, prefixes, xvfb.display, program, floor)
    finally:
        if env:
            wine_prefix.end_wineserver(env)
        xvfb.close()
        shutil.rmtree(scratch, ignore_errors=True)
