"""One run of the Windows program under Wine: a copy of the template prefix, an Xvfb with openbox, its
own home, working folder and runtime folder, all ended by their ids (the prefix's Wine processes by its
wineserver) whatever fails.

Drive d: is the working folder. Wine lists c: (the prefix's drive_c) first, so d: is the drive list's
second entry: the save dialog's load step stays there and a typical save lands in the working folder.
"""

import os
import re
import shutil
import subprocess
import time

import e2e
from xvfb import end_process
import wine_prefix
from e2e import check, poll

WINDOW_MANAGER_TIMEOUT = 20.0
# The first start in a fresh prefix copy also starts the prefix's services.
MAIN_WINDOW_TIMEOUT = 60.0


class WineSession(e2e.Session):
    """PREPARE, when given, runs with the session after the prefix, the X server and the window
    manager are up and before the program starts: it maps further drives or changes the working
    folder. Functions put in `cleanups` run at close, after every Wine process has ended."""

    def __init__(self, exe, workdir, template, env=None, prepare=None):
        self.template = template
        self.prepare = prepare
        self.prefix = None
        self.wine_env = None
        self.window_manager = None
        self.cleanups = []
        self.copy_seconds = None
        try:
            super().__init__(exe, workdir, env)
        except e2e.Failure as failure:
            raise e2e.Failure(f"{failure}\n{self.program_log()}") from None

    def program_log(self):
        path = os.path.join(self.root, "tamberly.log")
        if not os.path.exists(path):
            return ""
        with open(path) as log:
            return log.read()

    def _start(self, exe, runtime, env):
        self.prefix = os.path.join(self.root, "prefix")
        self.copy_seconds = wine_prefix.copy_prefix(self.template, self.prefix)
        wine_prefix.map_drive(self.prefix, "d", self.work)
        self.xvfb = e2e.Xvfb()
        self.display = self.xvfb.display
        extra = {
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": runtime,
            # Wine asks CUPS for printers at start; no scenario reaches the machine's own scheduler.
            "CUPS_SERVER": os.path.join(self.root, "no-scheduler-here.sock"),
        }
        extra.update(env or {})
        self.env = wine_prefix.wine_env(self.prefix, self.template, self.home, extra)
        self.wine_env = self.env
        self._start_session_bus(self.env)
        self._start_window_manager()
        if self.prepare:
            self.prepare(self)
        self.log = open(os.path.join(self.root, "tamberly.log"), "w")
        title = "^" + re.escape(e2e.MAIN_TITLE)

        def main_window():
            check(self.running(), f"the program ended at start with exit code {self.program.returncode}")
            return self.windows(title)
        # Now and then, on a loaded machine, Wine ends a program within its first second without a
        # word (exit code 1, nothing in the log), before the program has made a window; once more is
        # allowed for that alone, and said. A program that cannot start fails twice.
        for attempt in range(2):
            started = time.monotonic()
            self.program = subprocess.Popen(["wine", exe], cwd=self.work, env=self.env,
                                            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
            try:
                self.main = poll(main_window, "the main window", timeout=MAIN_WINDOW_TIMEOUT)[0]
                break
            except e2e.Failure:
                ended_at_once = self.program.poll() is not None and time.monotonic() - started < 5
                if attempt == 1 or not ended_at_once:
                    raise
                print(f"note: the program ended at start with exit code {self.program.returncode} before "
                      "making a window; starting it once more", flush=True)
        self._wait_until_drawn()

    def _wait_until_drawn(self):
        """Waits until the program has painted its Generate button: its message loop runs, so a key sent
        now reaches it. Under a loaded machine Wine maps the window well before that, and a key sent
        in between is lost."""
        shot = os.path.join(self.root, "ready.png")
        left, top, width, height = (value // e2e.TWIPS_PER_PIXEL for value in e2e.MAIN["cmdGen"])

        background = (4800 // e2e.TWIPS_PER_PIXEL, 2700 // e2e.TWIPS_PER_PIXEL)

        def drawn():
            _, _, pixel = e2e.grab(self, self.main, shot)
            # The teal background painted, and the button face over it.
            return pixel(*background) == e2e.TEAL and any(
                pixel(left + dx, top + height // 2) != e2e.TEAL for dx in range(2, width - 2, 4))
        poll(drawn, "the main window's first paint", timeout=MAIN_WINDOW_TIMEOUT)

    def _start_window_manager(self):
        self.window_manager = subprocess.Popen(["openbox"], env=self.env, stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def managing():
            check(self.window_manager.poll() is None, "openbox ended at start")
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                 capture_output=True, text=True).stdout
            return "window id" in out
        poll(managing, "openbox to manage the screen", timeout=WINDOW_MANAGER_TIMEOUT)

    def close(self):
        try:
            if self.program:
                end_process(self.program)
        finally:
            try:
                if self.wine_env:
                    wine_prefix.end_wineserver(self.wine_env)
            finally:
                for cleanup in reversed(self.cleanups):
                    cleanup()
                self.cleanups = []
                # The copy is most of a run's disk use, and a failure is told by the log, not by it.
                if self.prefix:
                    shutil.rmtree(self.prefix, ignore_errors=True)
                if self.window_manager:
                    end_process(self.window_manager)
                super().close()

    def key(self, window, *keys):
        # Through the window manager: Wine takes the focus when openbox hands it over, and a bare
        # focus change can leave the keys with the window that was active before.
        self.xdotool("windowactivate", "--sync", window, "key", "--clearmodifiers", *keys)

    def type(self, window, text):
        self.xdotool("windowactivate", "--sync", window, "type", "--delay", "10", text)

    def geometry(self, window):
        """The client area on the screen: Wine's X window is the client area, openbox's frame
        around it is a window of its own, which xdotool's geometry would count in."""
        out = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True,
                             check=True, timeout=20).stdout

        def value(name):
            return int(re.search(rf"^\s*{name}:\s+(-?\d+)", out, re.M).group(1))
        return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

    def saved_file(self, folder=None, name="MyPassword.txt"):
        """After OK: closes the confirmation, checks that the program ended and returns the bytes
        of the file in FOLDER, by default the working folder."""
        self.close_box()
        check(self.wait_exit() == 0, "the program did not end with exit code 0 after saving")
        path = os.path.join(folder or self.work, name)
        check(os.path.isfile(path), f"{path} was not written")
        with open(path, "rb") as file:
            return file.read()

    def save_through_dialog(self):
        self.click(self.main, e2e.MAIN["cmdSave"])
        dialog = self.window(f"^{e2e.SAVE_TITLE}$")
        self.click(dialog, e2e.SAVE["cmdOK"])
        return self.saved_file()
