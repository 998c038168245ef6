"""Starts an Xvfb and a session bus of their own for the end-to-end tests and the benchmarks, and ends
what they start."""

import os
import subprocess
import time


def end_process(process, timeout=10.0):
    """Ends a started process by its id: asked first, killed when it does not go in time."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _started_with_report(command, what, timeout, **kwargs):
    """Starts COMMAND, which writes one line to the descriptor that replaces {fd} in its arguments, and
    returns the process and that line; a process that does not report in time is ended."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen([part.replace("{fd}", str(write_end)) for part in command], pass_fds=(write_end,),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               **kwargs)
    os.close(write_end)
    try:
        line = b""
        deadline = time.monotonic() + timeout
        while not line.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise RuntimeError(f"{command[0]} did not report its {what}")
            chunk = os.read(read_end, 256)
            if not chunk:
                raise RuntimeError(f"{command[0]} ended before reporting its {what}")
            line += chunk
    except BaseException:
        end_process(process)
        raise
    finally:
        os.close(read_end)
    return process, line.decode().strip()


def test_displays(setting=None):
    """The displays the tests may take, in the order to try them, from TAMBERLY_TEST_DISPLAY: a number N
    (N and the 31 after it) or a range N-M; None when it is not set, for the X server to pick."""
    setting = os.environ.get("TAMBERLY_TEST_DISPLAY", "") if setting is None else setting
    setting = setting.strip().lstrip(":")
    if not setting:
        return None
    first, _, last = setting.partition("-")
    if not first.isdigit() or (last and not last.isdigit()):
        raise ValueError(f"TAMBERLY_TEST_DISPLAY is a display number or a range N-M, not {setting!r}")
    first = int(first)
    return range(first, (int(last) if last else first + 31) + 1)


class Xvfb:
    """An X server on the first free display of TAMBERLY_TEST_DISPLAY, or on one it picks itself
    (-displayfd); ended by its id."""

    def __init__(self, timeout=20.0):
        options = ["-displayfd", "{fd}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"]
        displays = test_displays()
        if displays is None:
            self.process, number = _started_with_report(["Xvfb"] + options, "display", timeout)
        else:
            for display in displays:
                # A display in use ends the server before it reports; the next one is tried.
                try:
                    self.process, number = _started_with_report(["Xvfb", f":{display}"] + options, "display",
                                                                timeout)
                    break
                except RuntimeError:
                    continue
            else:
                raise RuntimeError(f"no free display among :{displays[0]} to :{displays[-1]} "
                                   "(TAMBERLY_TEST_DISPLAY)")
        self.display = ":" + number

    def close(self):
        end_process(self.process)


class SessionBus:
    """A session bus of its own, as a desktop session has, listening at RUNTIME/bus where the session's
    programs look for the user's bus; ended by its id. ENV is the session's environment."""

    def __init__(self, runtime, env=None, timeout=20.0):
        self.process, self.address = _started_with_report(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
             "--address=unix:path=" + os.path.join(runtime, "bus"), "--print-address={fd}"],
            "address", timeout, env=env)

    def close(self):
        end_process(self.process)
