#!/usr/bin/env python3
"""End-to-end tests of the built tamberly: a real X server (Xvfb), real keys and clicks (xdotool),
a real home folder and, for printing, a real CUPS queue.

    e2e.py SCENARIO BINARY WORKDIR [CUPS_FIXTURE_DIR]

Every run gets its own HOME, working folder, XDG_RUNTIME_DIR and session bus under WORKDIR, and ends
the processes it started by their ids. Controls are found from their twips positions; every wait is a
bounded poll. Exit code 77 reports a scenario skipped.
"""

import ctypes
import errno
import json
import os
import pwd
import queue
import re
import secrets
import select
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from xvfb import SessionBus, Xvfb, end_process  # noqa: E402

SKIPPED = 77
TWIPS_PER_PIXEL = 15

MAIN_TITLE = "Генератор паролей для пользователя:   "
SAVE_TITLE = "Сохранить пароль"
BOX_TITLE = "Tamberly"

# Control rectangles in twips: left, top, width, height.
MAIN = {
    "cmdGen": (5160, 120, 1335, 495),
    "cmdQuit": (5520, 2520, 855, 375),
    "txtdlin": (1560, 1560, 495, 285),
    "txtPass": (240, 120, 4815, 1215),
    "chkRandomDlina": (120, 1920, 4575, 195),
    "cmdPrint": (5520, 2040, 855, 375),
    "chkBlag": (120, 2400, 3255, 195),
    "lblClear": (5520, 1560, 855, 375),
    "cmdSave": (5280, 840, 1095, 495),
    "Комманда1": (360, 2760, 2175, 375),
}
SAVE = {
    "dirEd": (120, 120, 2175, 2115),
    "stgOther": (2520, 1680, 2655, 555),
    "stgDoc": (2520, 720, 2415, 255),
    "stgTxt": (2520, 1200, 2415, 375),
    "txtName": (1080, 2400, 3975, 375),
    "cmdOK": (4200, 3120, 855, 375),
    "cmdCancel": (3120, 3120, 975, 375),
    "txtHave": (1080, 3000, 1815, 375),
    "dskEd": (2640, 120, 2175, 315),
}

CONSONANTS = "rtqplkjhwgfdszxcvbnm"
VOWELS = "eyuioa-"
MIXED = "QqWweErRtTyYuUiIOpPlLkKjJhHgGfFdDsSaAzZxXcCvVbBnNmM-+0123456789"
PURPOSE_1251 = bytes.fromhex("C4EBFF20E2F1E5E3EE")  # "Для всего"


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def poll(predicate, what, timeout=20.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def euphonious_pattern(length):
    parts = [f"[{CONSONANTS.upper()}]"]
    for place in range(2, length + 1):
        parts.append(f"[{re.escape(VOWELS)}]" if place % 2 == 0 else f"[{CONSONANTS}]")
    return re.compile("^" + "".join(parts) + "$")


class Session:
    """One X server and one run of the program, each in folders of their own."""

    def __init__(self, binary, workdir, env=None, prepare=None):
        """prepare(session), when given, runs once the folders exist and before the program starts."""
        self.root = tempfile.mkdtemp(prefix="run-", dir=workdir)
        self.home = os.path.join(self.root, "home")
        self.work = os.path.join(self.root, "work")
        self.runtime = os.path.join(self.root, "runtime")
        for folder in (self.home, self.work, self.runtime):
            os.makedirs(folder)
        os.chmod(self.runtime, 0o700)
        self.xvfb = None
        self.bus = None
        # A scenario's prepare may take the session bus away, or add to the program's environment.
        self.session_bus = True
        self.extra_env = {}
        self.program = None
        self.log = None
        self.cleanups = []  # run after the program and its X server have ended
        self.user = None  # (uid, gid, groups) the program runs as, when not the test's own
        self.command = [binary]
        self.extra_env = {}  # what prepare adds to the program's environment
        self.requested_env = env or {}  # what the scenario asked for, before prepare adds to it
        try:
            if prepare:
                prepare(self)
            self._start(binary, self.runtime, env)
        except BaseException:
            self.close()
            raise

    def _start(self, binary, runtime, env):
        self.xvfb = Xvfb()
        self.display = self.xvfb.display
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": runtime,
            "DISPLAY": self.display,
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            # Caches go beside the run, so the home folder holds only what a scenario put there.
            "XDG_CACHE_HOME": os.path.join(runtime, "cache"),
            "XDG_CONFIG_HOME": os.path.join(runtime, "config"),
        }
        self.env.update(env or {})
        self.env.update(self.extra_env)
        self._start_session_bus(self.env)
        self.log = open(os.path.join(self.root, "tamberly.log"), "w")
        who = {}
        if self.user:
            uid, gid, groups = self.user
            who = {"user": uid, "group": gid, "extra_groups": groups}
        self.program = subprocess.Popen(self.command, cwd=self.work, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT, **who)
        self.main = self.window("^" + re.escape(MAIN_TITLE))

    def _start_session_bus(self, env):
        """A session bus of the run's own in its runtime folder, as a desktop has: no run depends on
        whether the machine runs one."""
        if self.session_bus:
            self.bus = SessionBus(self.runtime, env)
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address

    def close(self):
        if self.program:
            end_process(self.program)
        if self.bus:
            self.bus.close()
        if self.xvfb:
            self.xvfb.close()
        if self.log:
            self.log.close()
        while self.cleanups:
            self.cleanups.pop()()

    def xdotool(self, *args, timeout=20.0, check_result=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        if check_result and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def windows(self, title_regex):
        out = self.xdotool("search", "--onlyvisible", "--name", title_regex, check_result=False)
        return [line for line in out.split() if line]

    def window(self, title_regex, timeout=60.0):
        try:
            out = self.xdotool("search", "--sync", "--onlyvisible", "--name", title_regex, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"no window titled /{title_regex}/ within {timeout:.0f} s") from None
        return out.split()[0]

    def title(self, window):
        return self.xdotool("getwindowname", window).rstrip("\n")

    def geometry(self, window):
        values = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def centre(self, window, twips):
        x, y, _, _ = self.geometry(window)
        left, top, width, height = twips
        return x + (left + width // 2) // TWIPS_PER_PIXEL, y + (top + height // 2) // TWIPS_PER_PIXEL

    def click(self, window, twips):
        x, y = self.centre(window, twips)
        # No --sync: it waits for a pointer motion, which never comes when the pointer already
        # stands there (a second click on the same control). The server handles the move before the
        # click either way.
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def key(self, window, *keys):
        self.xdotool("windowfocus", "--sync", window, "key", "--clearmodifiers", *keys)

    def type(self, window, text):
        self.xdotool("windowfocus", "--sync", window, "type", "--delay", "10", text)

    def running(self):
        return self.program.poll() is None

    def close_box(self):
        """Closes the program's message box with its OK button's key and waits until it is gone."""
        box = self.window(f"^{BOX_TITLE}$")
        self.key(box, "Return")
        poll(lambda: box not in self.windows(f"^{BOX_TITLE}$"), "the message box to close")

    def wait_exit(self, timeout=60.0):
        try:
            return self.program.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end") from None

    def quit_with_escape(self):
        self.key(self.main, "Escape")
        check(self.wait_exit() == 0, "Esc did not end the program with exit code 0")

    def dialog(self):
        """Opens the save dialog with the Save command."""
        self.click(self.main, MAIN["cmdSave"])
        return self.window(f"^{SAVE_TITLE}$")

    def generate(self):
        self.click(self.main, MAIN["cmdGen"])

    def save_through_dialog(self):
        """Save, then OK in the dialog, then closes the confirmation; returns the file's bytes."""
        self.click(self.dialog(), SAVE["cmdOK"])
        self.close_box()
        check(self.wait_exit() == 0, "the program did not end with exit code 0 after saving")
        path = os.path.join(self.home, "MyPassword.txt")
        check(os.path.isfile(path), "MyPassword.txt was not written in the home folder")
        mode = stat.S_IMODE(os.stat(path).st_mode)
        check(mode == 0o600, f"MyPassword.txt has mode {mode:o}, not 600")
        with open(path, "rb") as file:
            return file.read()


def type_length(s, length):
    s.click(s.main, MAIN["txtdlin"])
    s.key(s.main, "ctrl+a")
    s.type(s.main, str(length))


def saved_password(content):
    check(content.startswith(PURPOSE_1251 + b":"), f"the file does not begin with the purpose: {content!r}")
    check(content.endswith(b"\r\n"), f"the file does not end in CR LF: {content!r}")
    password = content[len(PURPOSE_1251) + 1:-2]
    check(b"\r" not in password and b"\n" not in password, "the file holds more than one line")
    return password.decode("ascii")


# Scenarios ---------------------------------------------------------------------------------------

def scenario_caption(s, _):
    name = pwd.getpwuid(os.geteuid()).pw_name
    title = s.title(s.main)
    check(title == MAIN_TITLE + name, f"caption is {title!r}")
    x, y, width, height = s.geometry(s.main)
    check((width, height) == (438, 223), f"client area is {width}x{height}")


def scenario_hardened(s, _):
    # No core file may hold a password; and where the test is not root, the process's /proc files
    # belong to root, the sign that it is not dumpable (root itself reads them either way).
    with open(f"/proc/{s.program.pid}/limits") as limits:
        core = next(line for line in limits if line.startswith("Max core file size"))
    check(core.split()[4:6] == ["0", "0"], f"core file limit is {core.strip()!r}")
    if os.geteuid() != 0:
        owner = os.stat(f"/proc/{s.program.pid}/mem").st_uid
        check(owner == 0, f"/proc/PID/mem belongs to uid {owner}: the process is dumpable")
    s.quit_with_escape()


def scenario_escape(s, _):
    s.quit_with_escape()


def scenario_empty_save(s, _):
    s.click(s.main, MAIN["cmdSave"])
    s.window(f"^{BOX_TITLE}$")
    check(not s.windows(f"^{SAVE_TITLE}$"), "the save dialog opened for an empty password")
    s.close_box()
    check(s.running(), "the program ended after the question box")
    check(not s.windows(f"^{SAVE_TITLE}$"), "the save dialog opened after the question box")
    s.quit_with_escape()


def scenario_ok_after_clear(s, _):
    """The dialog is modeless: Clear in the main window empties the password box while it is open, and
    OK then writes nothing, asks as Save does and leaves the dialog open."""
    s.generate()
    dialog = s.dialog()
    main_x, main_y, main_width, main_height = s.geometry(s.main)
    dialog_x, dialog_y, dialog_width, dialog_height = s.geometry(dialog)
    apart = (dialog_x >= main_x + main_width or main_x >= dialog_x + dialog_width or
             dialog_y >= main_y + main_height or main_y >= dialog_y + dialog_height)
    if not apart:
        # Below the main window, out of its way, so the click reaches Clear.
        s.xdotool("windowmove", dialog, str(main_x), str(main_y + main_height + 30))
        poll(lambda: s.geometry(dialog)[1] >= main_y + main_height, "the dialog to move below the main window")
    s.click(s.main, MAIN["lblClear"])
    shot = os.path.join(s.root, "cleared.png")
    poll(lambda: text_rows(grab(s, s.main, shot)[2], MAIN["txtPass"]) is None, "the password box to empty")
    s.click(dialog, SAVE["cmdOK"])
    s.close_box()
    check(s.running(), "the program ended after OK with an empty password box")
    check(dialog in s.windows(f"^{SAVE_TITLE}$"), "the save dialog closed after OK with an empty password box")
    for folder in (s.home, s.work):
        check(not os.path.exists(os.path.join(folder, "MyPassword.txt")), f"a file was written in {folder}")
    s.quit_with_escape()


def scenario_save_file(s, _):
    s.key(s.main, "Return")  # Enter presses the default button, Generate
    content = s.save_through_dialog()
    password = saved_password(content)
    check(euphonious_pattern(8).match(password), f"{password!r} is not an 8-character euphonious password")
    check(len(content) == 9 + 1 + 8 + 2, f"file size {len(content)}")


def scenario_rejected_length(s, _):
    type_length(s, 300)
    s.key(s.main, "Return")
    s.close_box()
    check(s.running(), "the program ended after the rejection")
    # The rejection emptied the password box: Save asks instead of opening the dialog.
    s.click(s.main, MAIN["cmdSave"])
    s.close_box()
    check(not s.windows(f"^{SAVE_TITLE}$"), "the save dialog opened after a rejected length")
    s.quit_with_escape()


def scenario_random_mixed(s, context):
    lengths = []
    for attempt in range(3):
        session = s if attempt == 0 else Session(context["binary"], context["workdir"])
        try:
            session.click(session.main, MAIN["chkRandomDlina"])
            session.click(session.main, MAIN["chkBlag"])
            session.generate()
            password = saved_password(session.save_through_dialog())
        finally:
            if session is not s:
                session.close()
        check(1 <= len(password) <= 254, f"random length {len(password)}")
        check(all(c in MIXED for c in password), f"{password!r} is not from the mixed alphabet")
        lengths.append(len(password))
    # The typed length is 8; a random length of 8 three times running is a 1 in 16 million chance.
    check(lengths != [8, 8, 8], "the random length was never used")


def cups(context):
    fixture = context.get("cups")
    if not fixture or os.path.exists(os.path.join(fixture, "unavailable")):
        raise Skip("no CUPS scheduler could be started here")
    return fixture


def spooled(fixture):
    """The job documents CUPS kept and the PDFs cups-pdf wrote, as sets of paths."""
    spool = os.path.join(fixture, "spool")
    out = os.path.join(fixture, "pdf")
    return ({os.path.join(spool, f) for f in os.listdir(spool) if re.match(r"d\d+-001$", f)},
            {os.path.join(out, f) for f in os.listdir(out) if f.endswith(".pdf")})


MM = 72 / 25.4  # PDF points in a millimetre
MIN_MARGIN_MM = 15
MIN_GLYPH_PT = 10


def pdf_words(path):
    """The page size and the words of a one-page PDF with their boxes, in points, in reading order."""
    html = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True,
                          check=True, timeout=60).stdout
    page = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', html)
    words = [(float(y0), float(x0), float(x1), float(y1), text) for x0, y0, x1, y1, text in re.findall(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', html)]
    return (float(page.group(1)), float(page.group(2))), sorted(words)


def check_printed(pdf, password):
    """What a person reads on the page: the whole password in order, every character inside margins of
    at least 15 mm, in glyphs at least 10 pt high."""
    (width, height), words = pdf_words(pdf)
    text = "".join(word[4] for word in words)
    check(text == password, f"printed {text!r}, shown {password!r}")
    margin = MIN_MARGIN_MM * MM
    for top, left, right, bottom, word in words:
        check(left >= margin and top >= margin and right <= width - margin and bottom <= height - margin,
              f"{word!r} at ({left:.0f}, {top:.0f})-({right:.0f}, {bottom:.0f}) pt lies in the margin of a "
              f"{width:.0f} x {height:.0f} pt page")
        check(bottom - top >= MIN_GLYPH_PT, f"{word!r} printed {bottom - top:.1f} pt high")


def pdf_pages(path):
    """The page count, or None while cups-pdf is still writing the file."""
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
    if info.returncode != 0:
        return None
    return int(re.search(r"^Pages:\s+(\d+)", info.stdout, re.M).group(1))


def press_print(s, fixture, times):
    """Presses Print; checks that every press made one job and one finished one-page PDF, and
    returns the job documents, oldest first."""
    before = spooled(fixture)
    for _ in range(times):
        s.click(s.main, MAIN["cmdPrint"])

    def ready():
        documents, pdfs = (now - old for now, old in zip(spooled(fixture), before))
        pages = [pdf_pages(pdf) for pdf in pdfs]
        if len(documents) < times or len(pages) < times or None in pages:
            return None
        return sorted(documents), pages
    documents, pages = poll(ready, f"{times} printed document(s)", timeout=60)
    check(len(documents) == times and len(pages) == times,
          f"{len(documents)} jobs and {len(pages)} PDFs for {times} prints")
    check(all(count == 1 for count in pages), f"page counts {pages}, not one page a print")
    return documents


def scenario_print_twice(s, context):
    fixture = cups(context)
    s.generate()
    documents = press_print(s, fixture, 2)
    password = saved_password(s.save_through_dialog())
    for document in documents:
        check_printed(document, password)


def scenario_print_long(s, context, pdf_of=lambda document: document):
    """The longest mixed password wraps on one page; none of it runs off the sheet. PDF_OF makes a PDF
    of the job CUPS kept, where the program's driver sends another format."""
    fixture = cups(context)
    s.click(s.main, MAIN["chkBlag"])
    type_length(s, 254)
    s.generate()
    (document,) = press_print(s, fixture, 1)
    password = saved_password(s.save_through_dialog())
    check(len(password) == 254, f"a password of {len(password)} characters")
    check_printed(pdf_of(document), password)


def scenario_print_after_clear(s, context):
    fixture = cups(context)
    s.generate()
    s.click(s.main, MAIN["lblClear"])
    (document,) = press_print(s, fixture, 1)
    check_printed(document, "")
    s.quit_with_escape()


def scenario_no_printer(s, _):
    s.generate()
    s.click(s.main, MAIN["cmdPrint"])
    s.close_box()
    check(s.running(), "the program ended after the printer message")
    s.generate()
    check(s.running(), "the program does not go on after the printer message")
    s.quit_with_escape()


PRINT_FAILED = "Не удалось напечатать пароль: "
QUEUE = "TamberlyPDF"


def print_message(s):
    """The text of the message that tells the print failed, as a screen reader reads it."""
    s.window(f"^{BOX_TITLE}$")
    return a11y_find(s, lambda name: name.startswith(PRINT_FAILED), "the print failure's message")[3]


def check_print_failed(s, reason):
    """Print was pressed: a box tells that the password was not printed and why, the program goes on,
    and no job of it reached the queue."""
    text = print_message(s)
    check(PRINT_FAILED + reason in text, f"the message says {text!r}, not that printing failed: {reason!r}")
    s.close_box()
    check(s.running(), "the program ended after the print message")
    s.generate()
    check(s.running(), "the program does not go on after the print message")


def queue_command(fixture, command):
    subprocess.run([command, "-h", os.path.join(fixture, "run", "cups.sock"), QUEUE], check=True, timeout=30)


def check_queue_refuses(s, context, stop, restart, reason, left):
    """With the queue stopped by one command (and started again by the other afterwards), the program
    prints nothing, no job reaches the queue, and the message gives the reason."""
    fixture = cups(context)
    queue_command(fixture, stop)
    s.cleanups.append(lambda: queue_command(fixture, restart))
    before = spooled(fixture)
    s.generate()
    s.click(s.main, MAIN["cmdPrint"])
    check_print_failed(s, reason)
    check(spooled(fixture) == before, left)
    s.quit_with_escape()


def scenario_print_refused(s, context):
    """A queue that rejects jobs: the program says so."""
    check_queue_refuses(s, context, "cupsreject", "cupsaccept", "принтер не принимает задания.",
                        "a job reached the rejecting queue")


def scenario_print_stopped(s, context):
    """A stopped queue would keep the page in the scheduler's spool until someone starts it: the
    program prints nothing and says why."""
    check_queue_refuses(s, context, "cupsdisable", "cupsenable", "принтер остановлен.",
                        "a job waits in the stopped queue")


class SchedulerProxy:
    """Stands between the program and the private scheduler on a socket of its own and passes every
    byte, until the printed document starts to pass: then it cuts every connection ("cut") or holds
    them, passing nothing more ("hold")."""

    def __init__(self, s, target, mode):
        self.path = os.path.join(s.root, "scheduler-proxy.sock")
        self.target = target
        self.mode = mode
        self.document = threading.Event()
        self.sockets = []
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(8)
        threading.Thread(target=self._accept, daemon=True).start()
        s.cleanups.append(self.close)

    def _accept(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(self.target)
            self.sockets += [client, upstream]
            threading.Thread(target=self._pump, args=(client, upstream, True), daemon=True).start()
            threading.Thread(target=self._pump, args=(upstream, client, False), daemon=True).start()

    def _pump(self, source, sink, watched):
        tail = b""
        try:
            while not (self.document.is_set() and self.mode == "hold"):
                data = source.recv(65536)
                if not data:
                    break
                if watched and b"%PDF" in tail + data:
                    self.document.set()
                    if self.mode == "cut":
                        for each in (source, sink):
                            each.shutdown(socket.SHUT_RDWR)
                    return
                tail = data[-3:]
                sink.sendall(data)
        except OSError:
            pass

    def close(self):
        self.server.close()
        for each in self.sockets:
            each.close()


def with_screen_reader(s):
    """The run's session bus carries the accessibility bus, so the tests read the messages' texts."""
    s.session_bus = False
    s.extra_env["DBUS_SESSION_BUS_ADDRESS"] = a11y_bus(s)
    s.extra_env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"


def through_proxy(mode):
    def prepare(s):
        with_screen_reader(s)
        s.proxy = SchedulerProxy(s, s.requested_env["CUPS_SERVER"], mode)
        s.extra_env["CUPS_SERVER"] = s.proxy.path
        # The program's temporary files go where the test sees them all.
        s.temporary = os.path.join(s.root, "tmp")
        os.makedirs(s.temporary)
        s.extra_env["TMPDIR"] = s.temporary
    return prepare


def scenario_print_cut(s, context):
    """The connection to the scheduler breaks while the page is sent: the program says so."""
    cups(context)
    s.generate()
    s.click(s.main, MAIN["cmdPrint"])
    poll(s.proxy.document.is_set, "the printed document on its way to the scheduler")
    check_print_failed(s, "связь со службой печати прервалась, страница не передана.")
    s.quit_with_escape()


def scenario_print_killed(s, context):
    """Killed while the page is on its way to the scheduler, the program leaves no file with it
    behind: none in its temporary folder, none in its runtime folder."""
    cups(context)
    s.click(s.main, MAIN["chkBlag"])
    type_length(s, 254)
    s.generate()
    s.click(s.main, MAIN["cmdPrint"])
    poll(s.proxy.document.is_set, "the printed document on its way to the scheduler")
    s.program.kill()
    s.program.wait(timeout=20)
    left = files_holding([s.temporary, s.runtime], b"%PDF")
    check(not left, f"the killed program left its page in {left}")
    check(not os.listdir(s.temporary), f"the killed program left {os.listdir(s.temporary)} in its temporary folder")


# Clipboard -----------------------------------------------------------------------------------------

# What a copy from the password box may offer: the plain text in X11's text targets and the hint that
# keeps clipboard managers from recording it, beside the targets every X selection answers.
PLAIN_TARGETS = {"TIMESTAMP", "TARGETS", "MULTIPLE", "SAVE_TARGETS", "UTF8_STRING", "STRING", "TEXT",
                 "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8", "x-kde-passwordManagerHint"}
# The program clears a copy this long after it.
CLIPBOARD_LIFETIME = 30.0


def selection(s, which="clipboard", target="UTF8_STRING"):
    """What an X selection holds in a target, as another program reads it: bytes, or None when nobody
    holds the selection or it offers no such target."""
    result = subprocess.run(["xclip", "-o", "-selection", which, "-t", target], env=s.env,
                            capture_output=True, timeout=20)
    return result.stdout if result.returncode == 0 else None


def hold_selection(s, which, text):
    """Another program puts a text into an X selection and holds it until it loses it; ended by its id
    with the session."""
    holder = subprocess.Popen(["xclip", "-i", "-quiet", "-selection", which], env=s.env,
                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.cleanups.append(lambda: end_process(holder))
    holder.stdin.write(text.encode())
    holder.stdin.close()
    poll(lambda: selection(s, which) == text.encode(), f"{text!r} in the {which} selection")
    return holder


def password_point(s, index):
    """A point on the password box's first line, near the left edge of the character at the index."""
    left, top = (value // TWIPS_PER_PIXEL for value in MAIN["txtPass"][:2])
    x, y, _, _ = s.geometry(s.main)
    return x + left + 6 + 6 * index, y + top + 10


def copy_password(s):
    """Copies the whole password from the box with Ctrl+A, Ctrl+C; returns the time just before the
    copy and the text the clipboard then holds."""
    s.click(s.main, MAIN["txtPass"])
    s.key(s.main, "ctrl+a")
    before = time.monotonic()
    s.key(s.main, "ctrl+c")
    text = poll(lambda: selection(s), "the copied password on the clipboard")
    return before, text.decode()


def check_secret_copy(s, text):
    targets = set(selection(s, target="TARGETS").decode().split())
    check("x-kde-passwordManagerHint" in targets, f"no secret hint among the targets {sorted(targets)}")
    check(targets <= PLAIN_TARGETS, f"more than plain text offered: {sorted(targets - PLAIN_TARGETS)}")
    hint = selection(s, target="x-kde-passwordManagerHint")
    check(hint == b"secret", f"the hint holds {hint!r}")
    check(euphonious_pattern(8).match(text), f"the clipboard holds {text!r}, not the 8-character password")


def scenario_clipboard_cleared(s, _):
    # Selecting in the box, with the mouse or the keys, leaves the PRIMARY selection to its owner.
    primary = hold_selection(s, "primary", "another program's selection")
    s.generate()
    start, end = password_point(s, 0), password_point(s, 5)
    s.xdotool("mousemove", str(start[0]), str(start[1]), "mousedown", "1", "mousemove", str(end[0]),
              str(end[1]), "mouseup", "1")
    s.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    s.key(s.main, "shift+Home")
    s.key(s.main, "ctrl+a")
    check(selection(s, "primary") == b"another program's selection" and primary.poll() is None,
          "selecting in the password box took the PRIMARY selection")
    before, text = copy_password(s)
    check_secret_copy(s, text)

    # Nothing touches the clipboard until the program clears it, 30 s after the copy.
    copied = time.monotonic()
    poll(lambda: selection(s) is None, "the clipboard to be cleared", timeout=CLIPBOARD_LIFETIME + 30,
         interval=0.2)
    cleared = time.monotonic()
    check(cleared - before >= CLIPBOARD_LIFETIME, f"the clipboard was cleared {cleared - before:.1f} s after the copy")
    check(cleared - copied <= CLIPBOARD_LIFETIME + 15, f"the clipboard was cleared only after {cleared - copied:.1f} s")
    check(selection(s, target="TARGETS") is None, "the clipboard still offers targets")

    # The clipboard held the password the box showed.
    password = saved_password(s.save_through_dialog())
    check(password == text, f"the clipboard held {text!r}, the box {password!r}")


def scenario_clipboard_kept(s, _):
    s.generate()
    before, text = copy_password(s)
    check_secret_copy(s, text)
    hold_selection(s, "clipboard", "another program's copy")
    # Past the time the program would have cleared its own copy.
    time.sleep(max(0.0, before + CLIPBOARD_LIFETIME + 3 - time.monotonic()))
    held = selection(s)
    check(held == b"another program's copy", f"the clipboard holds {held!r} after another program's copy")
    check(s.running(), "the program ended")
    s.quit_with_escape()
    held = selection(s)
    check(held == b"another program's copy", f"the clipboard holds {held!r} once the program ended")


OLD_FILE = PURPOSE_1251 + b":Old-password+1\r\n"


def full_home(s):
    """Puts the home folder, the save dialog's second drive, on a 64 KiB tmpfs that holds an old
    MyPassword.txt and is full to the last block. The mount lives in a mount namespace of this
    process's own, so nothing outside sees it."""
    if os.geteuid() != 0:
        raise Skip("mounting a tmpfs needs root")
    libc = ctypes.CDLL(None, use_errno=True)
    clone_newns = 0x00020000
    if libc.unshare(clone_newns) != 0:
        raise Skip(f"no mount namespace here: {os.strerror(ctypes.get_errno())}")
    # Where "/" is no mount point of its own (a chroot), there is nothing to make private.
    result = subprocess.run(["mount", "--make-rprivate", "/"], capture_output=True, text=True)
    if result.returncode != 0:
        raise Skip(f"cannot make the mounts private here: {result.stderr.strip()}")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs", s.home], check=True)
    s.cleanups.append(lambda: subprocess.run(["umount", s.home], check=False))
    path = os.path.join(s.home, "MyPassword.txt")
    with open(path, "wb") as file:
        file.write(OLD_FILE)
    os.chmod(path, 0o640)
    try:
        with open(os.path.join(s.home, "filler"), "wb", buffering=0) as filler:
            while True:
                filler.write(b"f" * 4096)
    except OSError as error:
        check(error.errno == errno.ENOSPC, f"filling the tmpfs failed with {error}")


def scenario_full_disk(s, _):
    path = os.path.join(s.home, "MyPassword.txt")
    s.generate()
    dialog = s.dialog()
    before = sorted(os.listdir(s.home))
    s.click(dialog, SAVE["cmdOK"])
    s.close_box()
    check(s.running(), "the program ended after a save that failed")
    check(dialog in s.windows(f"^{SAVE_TITLE}$"), "the save dialog closed after a save that failed")
    with open(path, "rb") as file:
        check(file.read() == OLD_FILE, "the old MyPassword.txt was changed")
    mode = stat.S_IMODE(os.stat(path).st_mode)
    check(mode == 0o640, f"the old MyPassword.txt now has mode {mode:o}, not 640")
    check(sorted(os.listdir(s.home)) == before, f"files left beside it: {sorted(os.listdir(s.home))}")
    s.quit_with_escape()


# The password in the program's memory ----------------------------------------------------------

PIECE = 16
ALPHABET_CLASS = b"A-Za-z0-9+\\-"
# Runs of the mixed alphabet as 8-bit text (the file line and UTF-8 alike), UTF-16LE and UTF-32LE.
ENCODINGS = {
    "8-bit": (1, re.compile(b"[" + ALPHABET_CLASS + b"]{%d,}" % PIECE)),
    "UTF-16": (2, re.compile(b"(?:[" + ALPHABET_CLASS + b"]\x00){%d,}" % PIECE)),
    "UTF-32": (4, re.compile(b"(?:[" + ALPHABET_CLASS + b"]\x00\x00\x00){%d,}" % PIECE)),
}


def writable_memory(pid):
    """The process's readable and writable mappings as (start, bytes, locked), read as root through
    /proc/PID/mem; smaps tells which are locked (VmFlags "lo")."""
    regions = []
    locked = {}
    with open(f"/proc/{pid}/smaps") as smaps:
        start = None
        for line in smaps:
            head = re.match(r"^([0-9a-f]+)-([0-9a-f]+) (\S+)", line)
            if head:
                start, end, perms = int(head[1], 16), int(head[2], 16), head[3]
                if perms.startswith("rw"):
                    regions.append((start, end))
            elif line.startswith("VmFlags:") and start is not None:
                locked[start] = " lo" in " " + line[8:]
    memory = []
    with open(f"/proc/{pid}/mem", "rb", buffering=0) as mem:
        for start, end in regions:
            try:
                mem.seek(start)
                memory.append((start, mem.read(end - start), locked.get(start, False)))
            except OSError:
                pass  # a guard page or a mapping gone since
    return memory


def texts_in_memory(memory):
    """Every run of at least PIECE characters of the mixed alphabet: (encoding, text, locked)."""
    found = []
    for encoding, (width, pattern) in ENCODINGS.items():
        for _, data, locked in memory:
            for match in pattern.finditer(data):
                found.append((encoding, match.group()[::width].decode("ascii"), locked))
    return found


def shown_passwords(memory, length=254):
    """The mixed passwords of the given length the program holds as UTF-16."""
    return {text for encoding, text, _ in texts_in_memory(memory)
            if encoding == "UTF-16" and len(text) == length}


def pieces_left(texts, password):
    """The pieces of PASSWORD, whole or in part, in each encoding among TEXTS."""
    return {encoding: whole + partial for encoding, (whole, partial, _) in copies(texts, password).items()}


def copies(found, password):
    """The runs that hold a piece of PIECE characters of the password, by encoding: (whole, partial,
    whole locked)."""
    pieces = {password[i:i + PIECE] for i in range(len(password) - PIECE + 1)}
    counts = {encoding: [0, 0, 0] for encoding in ENCODINGS}
    for encoding, text, locked in found:
        if password in text:
            counts[encoding][0] += 1
            counts[encoding][2] += locked
        elif any(text[i:i + PIECE] in pieces for i in range(len(text) - PIECE + 1)):
            counts[encoding][1] += 1
    return counts


def a11y_bus(s):
    """A session bus with the accessibility bus on it, as a desktop with a screen reader has, so Qt's
    bridge runs and serves the box's text."""
    launcher = "/usr/libexec/at-spi-bus-launcher"
    if not os.path.exists(launcher):
        raise Skip("the accessibility bus (at-spi2-core) is not installed")
    base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": s.home, "XDG_RUNTIME_DIR": s.runtime}
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], env=base,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    s.cleanups.append(lambda: end_process(bus))
    address = bus.stdout.readline().strip()
    env = dict(base, DBUS_SESSION_BUS_ADDRESS=address)
    a11y = subprocess.Popen([launcher, "--launch-immediately"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    s.cleanups.append(lambda: end_process(a11y))
    return address


def bus_call(address, dest, path, method, *args):
    """One call on a D-Bus bus, as a screen reader makes it; the reply as dbus-send prints it."""
    result = subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", f"--dest={dest}", path,
                             method, *args], capture_output=True, text=True, timeout=20)
    check(result.returncode == 0, f"{method} on {path} failed: {result.stderr.strip()}")
    return result.stdout


def a11y_find(s, wanted, what):
    """The program's first accessible object whose name WANTED accepts, read through the accessibility
    bus, as (call, dest, path, name); call(dest, path, method, *args) makes further calls."""
    reply = bus_call(s.env["DBUS_SESSION_BUS_ADDRESS"], "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
    address = re.search(r'string "(.*)"', reply)[1]
    root = "/org/a11y/atspi/accessible/root"

    def a11y_call(dest, path, method, *args):
        return bus_call(address, dest, path, method, *args)

    def children(dest, path):
        reply = a11y_call(dest, path, "org.a11y.atspi.Accessible.GetChildren")
        return re.findall(r'string "([^"]*)"\s*object path "([^"]*)"', reply)

    def name_of(dest, path):
        reply = a11y_call(dest, path, "org.freedesktop.DBus.Properties.Get", "string:org.a11y.atspi.Accessible",
                          "string:Name")
        found = re.search(r'variant\s+string "(.*)"', reply, re.S)
        return found[1] if found else None

    def find():
        queue = children("org.a11y.atspi.Registry", root)
        for _ in range(200):
            if not queue:
                return None
            dest, path = queue.pop(0)
            name = name_of(dest, path)
            if name is not None and wanted(name):
                return a11y_call, dest, path, name
            queue.extend(children(dest, path))
        return None
    return poll(find, what)


def a11y_text_of(s, name):
    """The text of the program's control with the accessible name, read through the accessibility bus."""
    a11y_call, dest, path, _ = a11y_find(s, lambda found: found == name,
                                         f"the control named {name!r} on the accessibility bus")
    reply = a11y_call(dest, path, "org.a11y.atspi.Text.GetText", "int32:0", "int32:-1")
    return re.search(r'string "(.*)"', reply)[1]


def secret_memory(s):
    if os.geteuid() != 0:
        raise Skip("reading another process's memory needs root")
    # The save fails: the target's name is a folder's.
    os.makedirs(os.path.join(s.home, "MyPassword.txt"))
    # The run's session bus is the one that carries the accessibility bus.
    s.session_bus = False
    s.extra_env = {"DBUS_SESSION_BUS_ADDRESS": a11y_bus(s), "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                   "CUPS_SERVER": os.path.join(s.root, "no-scheduler-here.sock")}


def scenario_secret_memory(s, _):
    # Every step is measured and told; the failures are gathered and fail the run at its end.
    failures = []

    def tell(line):
        print(line, flush=True)

    def memory():
        return writable_memory(s.program.pid)

    def new_password(seen):
        def shown():
            fresh = shown_passwords(memory()) - seen
            return fresh.pop() if fresh else None
        s.generate()
        return poll(shown, "a new 254-character password in the program's memory")

    def gone(step, *passwords):
        time.sleep(0.5)
        found = texts_in_memory(memory())
        for name, password in passwords:
            left = pieces_left(found, password)
            tell(f"{step}: pieces of {name} left {left}")
            if any(left.values()):
                failures.append(f"{step}: pieces of {name} left in memory {left}")

    def held(step, password):
        counts = copies(texts_in_memory(memory()), password)
        tell(f"{step}: (whole, partial, whole locked) copies {counts}")
        return counts

    s.click(s.main, MAIN["chkBlag"])
    type_length(s, 254)
    first = new_password(set())
    whole, _, locked = held("254 characters shown", first)["UTF-16"]
    # The held password and the box's text, at least, are the program's own, in its locked arena.
    if locked < 2:
        failures.append(f"{locked} of the {whole} copies of the shown password are in locked memory")
    # A screen reader reads the box: the bridge asks the box for its text.
    read = a11y_text_of(s, "Ваш пароль:")
    check(read == first, f"the screen reader read {read!r} from the password box")
    held("read by a screen reader", first)

    second = new_password({first})
    gone("replaced", ("the first", first))
    check(a11y_text_of(s, "Ваш пароль:") == second, "the screen reader did not read the new password")
    s.click(s.main, MAIN["lblClear"])
    check(a11y_text_of(s, "Ваш пароль:") == "", "the screen reader read a text from the cleared box")
    gone("cleared", ("the second", second), ("the first", first))

    third = new_password({first, second})
    s.click(s.main, MAIN["cmdPrint"])
    s.close_box()
    dialog = s.dialog()
    s.click(dialog, SAVE["cmdOK"])
    s.close_box()
    s.click(dialog, SAVE["cmdCancel"])
    s.click(s.main, MAIN["lblClear"])
    gone("print and save failed, cleared", ("the third", third))

    fourth = new_password({first, second, third})
    _, text = copy_password(s)
    check(text == fourth, "the clipboard held another text than the password")
    held("copied and pasted by another program", fourth)
    poll(lambda: selection(s) is None, "the clipboard to be cleared", timeout=CLIPBOARD_LIFETIME + 30,
         interval=0.5)
    s.click(s.main, MAIN["lblClear"])
    gone("copied, clipboard cleared, cleared", ("the fourth", fourth))
    check(not failures, "; ".join(failures))
    s.quit_with_escape()


# Other local users -------------------------------------------------------------------------------

def local_user(s, groups=()):
    """A local user made for this run alone, removed again when the session closes, whatever
    happened. Returns (name, uid, gid)."""
    if os.geteuid() != 0:
        raise Skip("making local users needs root")
    name = f"tmb{secrets.token_hex(5)}"
    command = ["useradd", "--no-create-home", "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin",
               "--user-group", name]
    if groups:
        command[1:1] = ["--groups", ",".join(groups)]
    subprocess.run(command, check=True, capture_output=True)
    s.cleanups.append(lambda: subprocess.run(["userdel", name], check=False, capture_output=True))
    entry = pwd.getpwnam(name)
    return name, entry.pw_uid, entry.pw_gid


def run_as(s, user):
    """The program runs as this user, with its own folders."""
    _, uid, gid = user
    os.chmod(s.root, 0o755)
    for folder in (s.home, s.work, s.runtime):
        os.chown(folder, uid, gid)
    s.user = (uid, gid, [])


def as_user(user, *command):
    """Runs a command as the user; its completed process."""
    _, uid, gid = user
    return subprocess.run(list(command), user=uid, group=gid, extra_groups=os.getgrouplist(user[0], gid),
                          capture_output=True, text=True, timeout=30)


def listing(folder):
    return sorted(os.listdir(folder))


def check_refused(s, dialog, before, checks):
    """OK was refused with a message: the program runs on with its dialog, nothing new lies in the
    home folder, and each (path, bytes) check still holds."""
    s.click(dialog, SAVE["cmdOK"])
    s.close_box()
    check(s.running(), "the program ended after a refused save")
    check(dialog in s.windows(f"^{SAVE_TITLE}$"), "the save dialog closed after a refused save")
    check(listing(s.home) == before, f"the home folder changed: {before} became {listing(s.home)}")
    for path, content in checks:
        with open(path, "rb") as file:
            check(file.read() == content, f"{path} was changed")
    s.quit_with_escape()


def shared_home(s):
    """The home folder is a folder all users share, sticky like /tmp; a neighbour puts an empty
    MyPassword.txt there that everyone may write and read."""
    saver = local_user(s)
    neighbour = local_user(s)
    run_as(s, saver)
    os.chown(s.home, 0, 0)
    os.chmod(s.home, 0o1777)
    s.neighbour = neighbour
    return saver, neighbour


def neighbours_file(s):
    _, neighbour = shared_home(s)
    path = os.path.join(s.home, "MyPassword.txt")
    open(path, "wb").close()
    os.chown(path, neighbour[1], neighbour[2])
    os.chmod(path, 0o666)


def scenario_foreign_file(s, _):
    path = os.path.join(s.home, "MyPassword.txt")
    s.generate()
    dialog = s.dialog()
    check_refused(s, dialog, listing(s.home), [(path, b"")])
    check(os.stat(path).st_uid == s.neighbour[1], "the neighbour's file changed hands")


def neighbours_link(s):
    """In the shared folder the neighbour's MyPassword.txt is a link to a file of the saver's own,
    readable by all, as ~/.bashrc is."""
    saver, neighbour = shared_home(s)
    private = os.path.join(s.root, "private")
    os.makedirs(private)
    os.chown(private, saver[1], saver[2])
    s.own_file = os.path.join(private, "profile")
    with open(s.own_file, "wb") as file:
        file.write(OLD_FILE)
    os.chown(s.own_file, saver[1], saver[2])
    os.chmod(s.own_file, 0o644)
    link = os.path.join(s.home, "MyPassword.txt")
    os.symlink(s.own_file, link)
    os.lchown(link, neighbour[1], neighbour[2])


def scenario_foreign_link(s, _):
    s.generate()
    dialog = s.dialog()
    check_refused(s, dialog, listing(s.home), [(s.own_file, OLD_FILE)])
    check(stat.S_IMODE(os.stat(s.own_file).st_mode) == 0o644, "the saver's own file changed its mode")


def users_link(s):
    """Root saves into a user's home folder, where that user's MyPassword.txt is a link to a file only
    root may read."""
    if os.geteuid() != 0:
        raise Skip("the program runs as root here")
    owner = local_user(s)
    os.chown(s.home, owner[1], owner[2])
    s.own_file = os.path.join(s.root, "root-only")
    with open(s.own_file, "wb") as file:
        file.write(OLD_FILE)
    os.chmod(s.own_file, 0o600)
    link = os.path.join(s.home, "MyPassword.txt")
    os.symlink(s.own_file, link)
    os.lchown(link, owner[1], owner[2])


def scenario_root_foreign_link(s, _):
    s.generate()
    dialog = s.dialog()
    check_refused(s, dialog, listing(s.home), [(s.own_file, OLD_FILE)])


def access_list(s):
    """The saver's MyPassword.txt keeps its group out with an access list alone: its mode shows 640,
    and a member of its group may not read it."""
    saver = local_user(s)
    member = local_user(s, groups=[saver[0]])
    run_as(s, saver)
    s.member = member
    s.path = os.path.join(s.home, "MyPassword.txt")
    with open(s.path, "wb") as file:
        file.write(OLD_FILE)
    os.chown(s.path, saver[1], saver[2])
    subprocess.run(["setfacl", "--set", "u::rw-,u:nobody:r--,g::---,m::r--,o::---", s.path], check=True)


def acl(path):
    return subprocess.run(["getfacl", "--absolute-names", path], check=True, capture_output=True,
                          text=True).stdout


def scenario_access_list(s, _):
    before = acl(s.path)
    check(stat.S_IMODE(os.stat(s.path).st_mode) == 0o640, "the access list's mask does not show as 640")
    check(as_user(s.member, "cat", s.path).returncode != 0, "the group member reads the old file")
    s.generate()
    s.click(s.dialog(), SAVE["cmdOK"])
    s.close_box()
    check(s.wait_exit() == 0, "the program did not end with exit code 0 after saving")
    with open(s.path, "rb") as file:
        saved_password(file.read())
    check(acl(s.path) == before, f"the access list changed:\n{before}became\n{acl(s.path)}")
    read = as_user(s.member, "cat", s.path)
    check(read.returncode != 0, f"the group member reads the new password: {read.stdout!r}")


def file_size_limit(s):
    """The program runs under a file-size limit smaller than the line, beside an old file within it."""
    s.command = ["prlimit", "--fsize=12", *s.command]
    s.path = os.path.join(s.home, "MyPassword.txt")
    with open(s.path, "wb") as file:
        file.write(b"old:pass\r\n")
    os.chmod(s.path, 0o644)


def scenario_file_size_limit(s, _):
    s.generate()
    dialog = s.dialog()
    check_refused(s, dialog, listing(s.home), [(s.path, b"old:pass\r\n")])
    check(stat.S_IMODE(os.stat(s.path).st_mode) == 0o644, "the old file changed its mode")


def unreadable_drop(s):
    """The saver's MyPassword.txt is a link to a file in a folder of the saver's that may be written
    and searched but not read (mode 300)."""
    saver = local_user(s)
    run_as(s, saver)
    drop = os.path.join(s.root, "drop")
    os.makedirs(drop)
    s.path = os.path.join(drop, "MyPassword.txt")
    with open(s.path, "wb") as file:
        file.write(OLD_FILE)
    for path in (drop, s.path):
        os.chown(path, saver[1], saver[2])
    os.chmod(s.path, 0o640)
    os.chmod(drop, 0o300)
    s.cleanups.append(lambda: os.chmod(drop, 0o700))
    link = os.path.join(s.home, "MyPassword.txt")
    os.symlink(s.path, link)
    os.lchown(link, saver[1], saver[2])


def scenario_unreadable_folder(s, _):
    s.generate()
    s.click(s.dialog(), SAVE["cmdOK"])
    # Told as saved: closing the box ends the program, as only the saved message does.
    s.close_box()
    check(s.wait_exit() == 0, "the program did not end after the file was replaced")
    with open(s.path, "rb") as file:
        content = file.read()
    check(content != OLD_FILE, "the old password is still in the file")
    check(euphonious_pattern(8).match(saved_password(content)), "the file does not hold the new password")
    check(stat.S_IMODE(os.stat(s.path).st_mode) == 0o640, "the replaced file lost its mode")


def unreadable_working_folder(s):
    """The program starts in a folder it may enter but not read."""
    saver = local_user(s)
    run_as(s, saver)
    os.chmod(s.work, 0o100)


def scenario_unreadable_working_folder(s, _):
    s.generate()
    # The dialog opens on the second drive, the home folder, with no word of a folder it does not
    # show, and saves there.
    dialog = s.dialog()
    check(not s.windows(f"^{BOX_TITLE}$"), "a message came with the dialog")
    s.click(dialog, SAVE["cmdOK"])
    s.close_box()
    check(s.wait_exit() == 0, "the program did not end with exit code 0 after saving")
    with open(os.path.join(s.home, "MyPassword.txt"), "rb") as file:
        content = file.read()
    check(euphonious_pattern(8).match(saved_password(content)), "the file does not hold the password")


def command_line(s):
    s.command += ["-qwindowtitle", "XYZ", "-qwindowgeometry", "200x100+10+10", "-reverse"]


def scenario_command_line(s, context):
    """Arguments Qt would take for its own: the program reads no command line, so its caption, place
    and look (not mirrored) are those of a start without them."""
    title = s.title(s.main)
    check(title == MAIN_TITLE + pwd.getpwuid(os.geteuid()).pw_name, f"caption is {title!r}")

    def look(session):
        width, height, pixel = grab(session, session.main, os.path.join(session.root, "main.png"))
        return width, height, [pixel(x, y) for y in range(height) for x in range(width)]
    plain = Session(context["binary"], context["workdir"])
    try:
        check(s.geometry(s.main) == plain.geometry(plain.main),
              f"the window stands at {s.geometry(s.main)}, not at {plain.geometry(plain.main)}")
        check(look(s) == look(plain), "the window does not look as after a start without arguments")
    finally:
        plain.close()
        shutil.rmtree(plain.root, ignore_errors=True)
    s.quit_with_escape()


def no_session_bus(s):
    """A bare X session: no session bus, none in the runtime folder, and a dbus-launch first on the
    PATH that only notes that it ran, where the system's would start a daemon."""
    s.session_bus = False
    tools = os.path.join(s.root, "bin")
    os.makedirs(tools)
    launcher = os.path.join(tools, "dbus-launch")
    with open(launcher, "w") as file:
        file.write(f"#!/bin/sh\necho \"$@\" >> {s.root}/dbus-launch-ran\nexit 1\n")
    os.chmod(launcher, 0o755)
    s.extra_env = {"PATH": tools + ":" + os.environ.get("PATH", "/usr/bin:/bin")}


def processes_of_home(home):
    """The processes whose environment names HOME as theirs: what this run started and left."""
    found = []
    mark = b"HOME=" + os.fsencode(home) + b"\0"
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if mark in environ.read():
                    found.append(pid)
        except OSError:
            pass
    return found


def scenario_no_session_bus(s, _):
    s.generate()
    s.dialog()
    property_ = subprocess.run(["xprop", "-root", "_DBUS_SESSION_BUS_ADDRESS"], env=s.env, capture_output=True,
                               text=True, timeout=20).stdout
    check("not found" in property_ or "no such atom" in property_, f"a session bus was announced on the display: {property_.strip()}")
    s.quit_with_escape()
    check(not os.path.exists(os.path.join(s.root, "dbus-launch-ran")), "the program started dbus-launch")
    left = processes_of_home(s.home)
    check(not left, f"processes of the run outlive the program: {left}")
    check(os.listdir(s.home) == [], f"the home folder holds {os.listdir(s.home)}")


# The way to the file: folders, hard links and names that appear during the save -----------------

def check_untouched(path, content, mode):
    with open(path, "rb") as file:
        check(file.read() == content, f"{path} was changed")
    now = stat.S_IMODE(os.lstat(path).st_mode)
    check(now == mode, f"{path} now has mode {now:o}, not {mode:o}")


def user_folder(s, owner, mode, path):
    os.makedirs(path, exist_ok=True)
    os.chown(path, owner[1], owner[2])
    os.chmod(path, mode)


def keys_file(s, owner, mode=0o600):
    """A folder only its owner may enter, holding that owner's MyPassword.txt."""
    keys = os.path.join(s.root, "keys")
    user_folder(s, owner, 0o700, keys)
    s.keys_file = os.path.join(keys, "MyPassword.txt")
    with open(s.keys_file, "wb") as file:
        file.write(OLD_FILE)
    os.chown(s.keys_file, owner[1], owner[2])
    os.chmod(s.keys_file, mode)


def open_first_subfolder(s, dialog):
    s.key(dialog, "Down", "Return")


def users_folder_link(s):
    """Root saves; in a user's home folder that user's subfolder "sub" is a link to a folder only root
    may enter, holding root's MyPassword.txt."""
    if os.geteuid() != 0:
        raise Skip("the program runs as root here")
    owner = local_user(s)
    os.chown(s.home, owner[1], owner[2])
    keys_file(s, ("root", 0, 0))
    os.symlink(os.path.dirname(s.keys_file), os.path.join(s.home, "sub"))
    os.lchown(os.path.join(s.home, "sub"), owner[1], owner[2])


def scenario_root_folder_link(s, _):
    s.generate()
    dialog = s.dialog()
    open_first_subfolder(s, dialog)
    try:
        box = s.window(f"^{BOX_TITLE}$", timeout=10)
    except Failure:
        raise Failure("the folder behind another user's link opened in the folder list") from None
    s.key(box, "Return")
    # The list stays where it was: saving now writes into the user's home, never behind the link.
    s.click(dialog, SAVE["cmdOK"])
    s.close_box()
    check(s.wait_exit() == 0, "the program did not end after saving")
    check_untouched(s.keys_file, OLD_FILE, 0o600)
    check(listing(os.path.dirname(s.keys_file)) == ["MyPassword.txt"], "something was left beside root's file")
    saved = os.path.join(s.home, "MyPassword.txt")
    check(os.stat(saved).st_uid == 0 and stat.S_IMODE(os.stat(saved).st_mode) == 0o600,
          "root's new file in the user's folder is not root's alone")


def shared_group_home(s):
    """The saver's home folder is group-writable, and a second user is in the saver's group; the
    saver has a subfolder "sub" of its own there."""
    saver = local_user(s)
    run_as(s, saver)
    s.saver = saver
    s.intruder = local_user(s, groups=[saver[0]])
    os.chmod(s.home, 0o2775)
    user_folder(s, saver, 0o700, os.path.join(s.home, "sub"))


def held_open(s, folder):
    """Whether the program holds the folder open, as its folder list does with the folder it shows."""
    fds = f"/proc/{s.program.pid}/fd"
    for fd in os.listdir(fds):
        try:
            if os.readlink(os.path.join(fds, fd)) == folder:
                return True
        except OSError:
            pass
    return False


def swapped_folder(s):
    shared_group_home(s)
    keys_file(s, s.saver, 0o600)


def scenario_swapped_folder(s, _):
    """The second user swaps the subfolder the saver opened for a link to the saver's own keys folder,
    between the opening and OK."""
    sub = os.path.join(s.home, "sub")
    s.generate()
    dialog = s.dialog()
    open_first_subfolder(s, dialog)
    # The list holds the folder it shows open; a program that does not has had as long to open it.
    deadline = time.monotonic() + 3
    while not held_open(s, sub) and time.monotonic() < deadline:
        time.sleep(0.05)
    swap = as_user(s.intruder, "sh", "-c", 'mv "$1" "$1.moved" && ln -s "$2" "$1"', "sh", sub,
                   os.path.dirname(s.keys_file))
    check(swap.returncode == 0, f"the second user could not swap the folder: {swap.stderr}")
    check_refused(s, dialog, listing(s.home), [(s.keys_file, OLD_FILE)])
    check(listing(os.path.dirname(s.keys_file)) == ["MyPassword.txt"], "something was left in the keys folder")
    check(listing(sub + ".moved") == [], "something was left in the folder the list showed")


def unprotected_hard_links(s):
    """Any user may give any file another name, as on systems with fs.protected_hardlinks=0; the
    setting is put back when the session closes, whatever happened."""
    setting = "/proc/sys/fs/protected_hardlinks"
    try:
        with open(setting) as file:
            before = file.read().strip()
        with open(setting, "w") as file:
            file.write("0")
    except OSError as error:
        raise Skip(f"cannot change fs.protected_hardlinks here: {error}")

    def restore():
        with open(setting, "w") as file:
            file.write(before)
    s.cleanups.append(restore)


def saver_notes(s, saver):
    """The saver's ~/notes.txt, readable by all as such notes often are."""
    private = os.path.join(s.root, "private")
    user_folder(s, saver, 0o755, private)
    s.notes = os.path.join(private, "notes.txt")
    with open(s.notes, "wb") as file:
        file.write(OLD_FILE)
    os.chown(s.notes, saver[1], saver[2])
    os.chmod(s.notes, 0o644)


def link_notes(s, intruder):
    made = as_user(intruder, "ln", s.notes, os.path.join(s.home, "MyPassword.txt"))
    check(made.returncode == 0, f"the second user could not link the saver's notes: {made.stderr}")


def hard_link_sticky(s):
    """In the shared sticky home folder the neighbour gives the saver's notes the name MyPassword.txt."""
    saver, neighbour = shared_home(s)
    unprotected_hard_links(s)
    saver_notes(s, saver)
    link_notes(s, neighbour)


def hard_link_foreign_folder(s):
    """In a folder of the second user's, where the saver can make no file, that user gives the
    saver's notes the name MyPassword.txt."""
    saver = local_user(s)
    owner = local_user(s)
    run_as(s, saver)
    os.chown(s.home, owner[1], owner[2])
    os.chmod(s.home, 0o755)
    unprotected_hard_links(s)
    saver_notes(s, saver)
    link_notes(s, owner)


def scenario_hard_link(s, _):
    s.generate()
    dialog = s.dialog()
    check_refused(s, dialog, listing(s.home), [(s.notes, OLD_FILE)])
    check_untouched(s.notes, OLD_FILE, 0o644)
    check(os.stat(s.notes).st_ino == os.stat(os.path.join(s.home, "MyPassword.txt")).st_ino,
          "MyPassword.txt is no longer the saver's notes")


scenario_hard_link_sticky = scenario_hard_link
scenario_hard_link_foreign_folder = scenario_hard_link


IN_CREATE = 0x100


class Meddler:
    """Plays the other user's race: as soon as the program's temporary file appears in the folder,
    the program is stopped, the other user does their step, and the program goes on. A run in which
    the program had got past its temporary file, or made none, says so and fails."""

    def __init__(self, s, folder, step):
        self.s, self.folder, self.step = s, folder, step
        self.result = None
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, os.fsencode(folder), IN_CREATE) < 0:
            raise Failure(f"inotify: {os.strerror(ctypes.get_errno())}")
        self.stop = threading.Event()
        self.watching = threading.Event()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()
        check(self.watching.wait(timeout=10), "the watcher did not start")

    def _stopped(self):
        with open(f"/proc/{self.s.program.pid}/stat") as file:
            return file.read().rsplit(")", 1)[1].split()[0] == "T"

    def _watch(self):
        # On the program's processor and ahead of it, the watcher runs the moment the file appears,
        # before the program can take another step.
        try:
            cpu = min(os.sched_getaffinity(self.s.program.pid))
            os.sched_setaffinity(self.s.program.pid, {cpu})
            os.sched_setaffinity(0, {cpu})
            os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
        except OSError:
            pass
        self.watching.set()
        while not self.stop.is_set():
            if not select.select([self.fd], [], [], 0.1)[0]:
                continue
            data = os.read(self.fd, 65536)
            at = 0
            while at < len(data):
                _, _, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + length].rstrip(b"\0")
                at += 16 + length
                if not name.startswith(b".tamberly-"):
                    continue
                pid = self.s.program.pid
                os.kill(pid, signal.SIGSTOP)
                try:
                    poll(self._stopped, "the program to stop", timeout=5, interval=0.001)
                    if not os.path.lexists(os.path.join(os.fsencode(self.folder), name)):
                        self.result = "the race was missed: the program had moved on from its temporary file"
                        return
                    self.step(name.decode())
                    self.result = "hit"
                except Exception as error:  # reported by outcome()
                    self.result = f"the other user's step failed: {error}"
                finally:
                    os.kill(pid, signal.SIGCONT)
                return

    def outcome(self):
        """Fails unless the race was played as planned."""
        self.stop.set()
        self.thread.join(timeout=10)
        os.close(self.fd)
        if self.result is None:
            raise Failure("the race was missed: no temporary file appeared")
        check(self.result == "hit", self.result)


class LinkMeddler:
    """Plays the other user's race where no temporary name appears: the program is stopped as it
    gives its new file a name (linkat), the other user does their step, and the program goes on. A
    run in which the program never came to that call says so and fails."""

    PTRACE_SYSCALL, PTRACE_DETACH, PTRACE_SEIZE, PTRACE_INTERRUPT = 24, 17, 0x4206, 0x4207
    PTRACE_GET_SYSCALL_INFO, PTRACE_O_TRACESYSGOOD, PTRACE_EVENT_STOP = 0x420E, 1, 128
    SYSCALL_INFO_ENTRY, SYS_LINKAT, WALL = 1, 265, 0x40000000

    def __init__(self, s, step):
        self.s, self.step = s, step
        self.result = None
        self.stop = threading.Event()
        self.attached = threading.Event()
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.libc.ptrace.restype = ctypes.c_long
        self.libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
        self.thread = threading.Thread(target=self._trace, daemon=True)
        self.thread.start()
        check(self.attached.wait(timeout=10), "the tracer did not start")
        if self.result is not None:
            raise Failure(self.result)

    def _ptrace(self, request, pid, addr=None, data=None):
        return self.libc.ptrace(request, pid, addr, data)

    def _trace(self):
        # Every call on the one thread that attached, as ptrace requires.
        pid = self.s.program.pid
        if self._ptrace(self.PTRACE_SEIZE, pid, None, self.PTRACE_O_TRACESYSGOOD) != 0:
            self.result = f"ptrace: {os.strerror(ctypes.get_errno())}"
            self.attached.set()
            return
        self._ptrace(self.PTRACE_INTERRUPT, pid)
        self.attached.set()
        info = ctypes.create_string_buffer(88)
        while True:
            _, status = os.waitpid(pid, self.WALL)
            if not os.WIFSTOPPED(status):
                return
            sig = 0
            if os.WSTOPSIG(status) == signal.SIGTRAP | 0x80:
                if (self._ptrace(self.PTRACE_GET_SYSCALL_INFO, pid, ctypes.c_void_p(88), info) > 0
                        and info.raw[0] == self.SYSCALL_INFO_ENTRY
                        and struct.unpack_from("Q", info.raw, 24)[0] == self.SYS_LINKAT):
                    try:
                        self.step()
                        self.result = "hit"
                    except Exception as error:  # reported by outcome()
                        self.result = f"the other user's step failed: {error}"
                    self._ptrace(self.PTRACE_DETACH, pid)
                    return
            elif status >> 16 != self.PTRACE_EVENT_STOP:
                sig = os.WSTOPSIG(status)
            if self.stop.is_set():
                self._ptrace(self.PTRACE_DETACH, pid, None, sig)
                return
            self._ptrace(self.PTRACE_SYSCALL, pid, None, sig)

    def outcome(self):
        """Fails unless the race was played as planned."""
        self.stop.set()
        self.thread.join(timeout=10)
        if self.result is None:
            raise Failure("the race was missed: the program gave no file a name")
        check(self.result == "hit", self.result)


def race_save(s, folder, step, by_link=False):
    """OK while the other user waits for the temporary file (by_link: for the new file to be named);
    the message box that follows is closed and the race must have been hit."""
    s.generate()
    dialog = s.dialog()
    meddler = LinkMeddler(s, step) if by_link else Meddler(s, folder, step)
    s.click(dialog, SAVE["cmdOK"])
    box = s.window(f"^{BOX_TITLE}$")
    meddler.outcome()
    return dialog, box


def name_appears(s):
    """Root saves a new MyPassword.txt into a user's folder; the user makes one the moment the
    new file is to be named."""
    if os.geteuid() != 0:
        raise Skip("the program runs as root here")
    s.owner = local_user(s)
    os.chmod(s.root, 0o755)
    os.chown(s.home, s.owner[1], s.owner[2])


def scenario_name_appears(s, _):
    path = os.path.join(s.home, "MyPassword.txt")

    def make():
        made = as_user(s.owner, "sh", "-c", 'umask 0; printf theirs > "$1"', "sh", path)
        check(made.returncode == 0, f"the user could not make the file: {made.stderr}")

    dialog, box = race_save(s, s.home, make, by_link=True)
    s.key(box, "Return")
    check(s.running(), "the program ended: the file that appeared was taken as saved")
    check(dialog in s.windows(f"^{SAVE_TITLE}$"), "the save dialog closed after a refused save")
    check_untouched(path, b"theirs", 0o666)
    check(os.stat(path).st_uid == s.owner[1], "the user's file changed hands")
    check(listing(s.home) == ["MyPassword.txt"], f"files left beside it: {listing(s.home)}")
    s.quit_with_escape()


def temporary_swapped(s):
    """In the saver's group-writable home folder, the second user renames a file of theirs over the
    saver's temporary file as soon as it appears."""
    shared_group_home(s)
    os.rmdir(os.path.join(s.home, "sub"))
    s.path = os.path.join(s.home, "MyPassword.txt")
    with open(s.path, "wb") as file:
        file.write(OLD_FILE)
    os.chown(s.path, s.saver[1], s.saver[2])
    os.chmod(s.path, 0o640)


def scenario_temporary_swapped(s, _):
    def swap(name):
        temporary = os.path.join(s.home, name)
        done = as_user(s.intruder, "sh", "-c", 'printf theirs > "$1.x" && mv -f "$1.x" "$1"', "sh", temporary)
        check(done.returncode == 0, f"the second user could not swap the file: {done.stderr}")

    dialog, box = race_save(s, s.home, swap)
    s.key(box, "Return")
    check(s.running(), "the program ended: the swapped file was taken as saved")
    check(dialog in s.windows(f"^{SAVE_TITLE}$"), "the save dialog closed after a refused save")
    check_untouched(s.path, OLD_FILE, 0o640)
    for name in listing(s.home):
        with open(os.path.join(s.home, name), "rb") as file:
            check(name == "MyPassword.txt" or PURPOSE_1251 not in file.read(), f"{name} holds the password")
    s.quit_with_escape()


def append_only_home(s):
    """The saver's home folder keeps every name it was given (chattr +a), and holds the saver's
    MyPassword.txt."""
    saver = local_user(s)
    run_as(s, saver)
    s.path = os.path.join(s.home, "MyPassword.txt")
    with open(s.path, "wb") as file:
        file.write(OLD_FILE)
    os.chown(s.path, saver[1], saver[2])
    os.chmod(s.path, 0o640)
    result = subprocess.run(["chattr", "+a", s.home], capture_output=True, text=True)
    if result.returncode != 0:
        raise Skip(f"no append-only folders on this file system: {result.stderr.strip()}")
    s.cleanups.append(lambda: subprocess.run(["chattr", "-a", s.home], check=False))


def scenario_append_only(s, _):
    s.generate()
    s.click(s.dialog(), SAVE["cmdOK"])
    # Told as saved, rewritten in place: no temporary name is made where it could not go, and closing
    # the box ends the program.
    s.close_box()
    check(s.wait_exit() == 0, "the program did not end after the file was rewritten")
    with open(s.path, "rb") as file:
        saved_password(file.read())
    check(stat.S_IMODE(os.stat(s.path).st_mode) == 0o640, "the rewritten file lost its mode")
    check(listing(s.home) == ["MyPassword.txt"], f"files left beside it: {listing(s.home)}")


# Folders whose names are not plain text: a byte that is not UTF-8 and the character shown in its
# place sort together, by the name as the system spells it; a Linux name may end in a backslash.
ODD_FOLDERS = [b"chosen\xef\xbf\xbd", b"chosen\xff", b"odd\\"]


def odd_folders(s):
    for name in ODD_FOLDERS:
        os.makedirs(os.path.join(os.fsencode(s.home), name))


def scenario_folder_names(s, context):
    """Opens each folder in turn by its place in the list (Down from the current folder, then Enter)
    and saves into it, each in a run of its own; the file is in that folder and nowhere else."""
    for place, name in enumerate(ODD_FOLDERS):
        session = s if place == 0 else Session(context["binary"], context["workdir"], prepare=odd_folders)
        try:
            session.generate()
            dialog = session.dialog()
            session.key(dialog, *(["Down"] * (place + 1)), "Return")
            file_name = "back\\slash" if name == b"odd\\" else "MyPassword"
            if file_name != "MyPassword":
                session.click(dialog, SAVE["txtName"])
                session.key(dialog, "ctrl+a")
                session.type(dialog, file_name)
            session.click(dialog, SAVE["cmdOK"])
            session.close_box()
            check(session.wait_exit() == 0, f"saving into {name!r} did not end the program")
            home = os.fsencode(session.home)
            written = []
            for root, _, files in os.walk(home):
                written += [os.path.relpath(os.path.join(root, file), home) for file in files]
            expected = os.path.join(name, file_name.encode() + b".txt")
            check(written == [expected], f"saving into {name!r} wrote {written}, not {expected!r}")
            with open(os.path.join(home, expected), "rb") as file:
                saved_password(file.read())
        finally:
            if session is not s:
                session.close()
                shutil.rmtree(session.root, ignore_errors=True)


# Menus heard through the accessibility tree -----------------------------------------------------

# The system's Python, which has the AT-SPI bindings a screen reader uses.
SYSTEM_PYTHON = "/usr/bin/python3"
MENU_ITEMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "menu_items.py")
# The line edits' menu in the words of the system's Russian translation of Qt.
EDIT_MENU = ["Отменить действие", "Повторить действие", "Вырезать", "Копировать", "Вставить", "Удалить",
             "Выделить всё"]


def menu_listener(s):
    """A reader of the menus the program opens (menu_items.py); returns a function that waits for the
    next menu it tells of and gives its items as the user hears them."""
    found = subprocess.run([SYSTEM_PYTHON, "-c", "import gi; gi.require_version('Atspi', '2.0')"],
                           capture_output=True)
    if found.returncode != 0:
        raise Skip("the AT-SPI bindings for Python (python3-gi, gir1.2-atspi-2.0) are not installed")
    listener = subprocess.Popen([SYSTEM_PYTHON, MENU_ITEMS, "240"], env=s.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
    s.cleanups.append(lambda: end_process(listener))
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(text.rstrip("\n")) for text in listener.stdout], daemon=True).start()

    def line(what, timeout=20.0):
        try:
            return lines.get(timeout=timeout)
        except queue.Empty:
            raise Failure(f"no word from the accessibility bus within {timeout:.0f} s: {what}") from None
    check(line("the listener's start") == "ready", "the menu listener did not start")

    def next_menu():
        # A menu that has closed is told of with no items; an item's name is its text without the
        # access key's mark and without the shortcut.
        items = []
        while not items:
            items = json.loads(line("a menu item's focus"))
        return [item.split("\t")[0].replace("&", "") for item in items]
    return next_menu


def program_windows(s):
    return s.xdotool("search", "--onlyvisible", "--pid", str(s.program.pid), check_result=False).split()


def menu_heard(s, next_menu, window, control, *keys):
    """The items of the menu that KEYS open in CONTROL, as a screen reader hears them once the first
    item has the focus; the menu is closed again."""
    s.click(window, control)
    before = program_windows(s)
    s.key(window, *keys)
    poll(lambda: len(program_windows(s)) > len(before), f"a menu to open with {' '.join(keys)}")
    s.xdotool("key", "Down")
    items = next_menu()
    s.xdotool("key", "Escape")
    poll(lambda: len(program_windows(s)) == len(before), "the menu to close")
    return items


def scenario_text_box_menus(s, _):
    next_menu = menu_listener(s)
    s.generate()
    # The password box's own menu, by the Menu key; the toolkit's line edits', by Shift+F10.
    heard = menu_heard(s, next_menu, s.main, MAIN["txtPass"], "ctrl+a", "Menu")
    check(heard == ["Копировать", "Выделить всё"], f"the password box's menu reads {heard}")
    heard = menu_heard(s, next_menu, s.main, MAIN["txtdlin"], "shift+F10")
    check(heard == EDIT_MENU, f"the length box's menu reads {heard}")
    dialog = s.dialog()
    heard = menu_heard(s, next_menu, dialog, SAVE["txtName"], "shift+F10")
    check(heard == EDIT_MENU, f"the name box's menu reads {heard}")
    s.quit_with_escape()


PREPARE = {
    "full_disk": full_home,
    "foreign_file": neighbours_file,
    "foreign_link": neighbours_link,
    "root_foreign_link": users_link,
    "access_list": access_list,
    "file_size_limit": file_size_limit,
    "unreadable_folder": unreadable_drop,
    "unreadable_working_folder": unreadable_working_folder,
    "folder_names": odd_folders,
    "command_line": command_line,
    "no_session_bus": no_session_bus,
    "root_folder_link": users_folder_link,
    "swapped_folder": swapped_folder,
    "hard_link_sticky": hard_link_sticky,
    "hard_link_foreign_folder": hard_link_foreign_folder,
    "name_appears": name_appears,
    "temporary_swapped": temporary_swapped,
    "append_only": append_only_home,
    "secret_memory": secret_memory,
    "text_box_menus": with_screen_reader,
    "print_refused": with_screen_reader,
    "print_stopped": with_screen_reader,
    "print_cut": through_proxy("cut"),
    "print_killed": through_proxy("hold"),
}


# Screenshots -------------------------------------------------------------------------------------

TEAL = (0, 128, 128)
# Points in twips between the controls, where only the window's background shows.
MAIN_BACKGROUND = [(4800, 2700), (100, 1450), (5100, 3250), (6450, 3250), (4000, 3250)]
SAVE_BACKGROUND = [(2400, 1000), (5200, 2900), (60, 2900)]


def grab(s, window, path):
    subprocess.run(["/usr/bin/import", "-display", s.display, "-window", window, path], check=True, timeout=30)
    ppm = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    width, height = int(header.group(1)), int(header.group(2))
    pixels = ppm[header.end():]

    def pixel(x, y):
        offset = (y * width + x) * 3
        return tuple(pixels[offset:offset + 3])
    return width, height, pixel


def check_layout(name, size, pixel, controls, background_points):
    width, height = size
    for left, top in background_points:
        x, y = left // TWIPS_PER_PIXEL, top // TWIPS_PER_PIXEL
        check(pixel(x, y) == TEAL, f"{name}: {pixel(x, y)} at ({x}, {y}) where the background should be teal")
    for control, (left, top, cw, ch) in controls.items():
        x, y = (left + cw // 2) // TWIPS_PER_PIXEL, (top + ch // 2) // TWIPS_PER_PIXEL
        check(x < width and y < height, f"{name}: {control} lies outside the window")
        # A control covers its rectangle: somewhere inside it the teal background does not show.
        inside = [pixel(px, py) for px in range(left // 15 + 2, (left + cw) // 15 - 2, 3)
                  for py in range(top // 15 + 2, (top + ch) // 15 - 2, 3)]
        check(any(p != TEAL for p in inside), f"{name}: nothing drawn where {control} should be")


def text_rows(pixel, twips):
    """The first and the last pixel row with text inside a text box's frame, or None when it is blank."""
    left, top, width, height = (value // TWIPS_PER_PIXEL for value in twips)
    rows = [y for y in range(top + 1, top + height - 1)
            if any(sum(pixel(x, y)) < 3 * 160 for x in range(left + 1, left + width - 1))]
    return (rows[0], rows[-1]) if rows else None


def show_longest_password(s, png):
    """The longest password in the wider style, grabbed into PNG: its last line stands clear of the
    box's bottom edge, so nothing is cut."""
    s.click(s.main, MAIN["chkBlag"])
    type_length(s, 254)
    s.key(s.main, "Return")

    def long_password_shown():
        _, _, pixel = grab(s, s.main, png)
        rows = text_rows(pixel, MAIN["txtPass"])
        # The 8-character password takes one line; the long one takes several.
        return rows if rows and rows[1] - rows[0] > 30 else None
    _, last = poll(long_password_shown, "the 254-character password in the password box")
    box_bottom = (MAIN["txtPass"][1] + MAIN["txtPass"][3]) // TWIPS_PER_PIXEL - 1
    check(last < box_bottom - 2, f"the password's text reaches row {last}; the box ends at row {box_bottom}")


def scenario_screenshots(s, context):
    out = os.path.join(context["workdir"], "screenshots")
    os.makedirs(out, exist_ok=True)
    s.generate()
    main_png = os.path.join(out, "main-window.png")
    width, height, pixel = grab(s, s.main, main_png)
    check((width, height) == (438, 223), f"main window grabbed as {width}x{height}")
    check_layout("main window", (width, height), pixel, MAIN, MAIN_BACKGROUND)

    long_png = os.path.join(out, "main-window-254.png")
    show_longest_password(s, long_png)

    dialog = s.dialog()
    save_png = os.path.join(out, "save-dialog.png")
    width, height, pixel = grab(s, dialog, save_png)
    check((width, height) == (352, 238), f"save dialog grabbed as {width}x{height}")
    check_layout("save dialog", (width, height), pixel, SAVE, SAVE_BACKGROUND)
    print(f"screenshots: {main_png} {long_png} {save_png}")


# Killed mid-save ---------------------------------------------------------------------------------

PTRACE_SYSCALL, PTRACE_SEIZE, PTRACE_INTERRUPT, PTRACE_GET_SYSCALL_INFO = 24, 0x4206, 0x4207, 0x420E
PTRACE_O_TRACESYSGOOD, PTRACE_EVENT_STOP, WALL = 1, 128, 0x40000000
# x86_64: rename, link, renameat, linkat, renameat2.
NAMING_CALLS = {82, 86, 264, 265, 316}


class KillAtNaming:
    """Traces the program's main thread, the one that saves, and kills the program as it enters its
    first rename or link: the new file is written and synced, but the save has not named it yet."""

    def __init__(self, pid):
        self.pid = pid
        self.result = None
        self.attached = threading.Event()
        self.thread = threading.Thread(target=self._trace, daemon=True)
        self.thread.start()
        check(self.attached.wait(timeout=10), "the tracer did not attach")
        check(self.result is None, self.result or "")

    def _trace(self):
        # Every request to a tracee comes from the thread that attached to it.
        libc = ctypes.CDLL(None, use_errno=True)
        ptrace = libc.ptrace
        ptrace.restype = ctypes.c_long

        def request(what, data=0, address=0):
            if ptrace(ctypes.c_long(what), ctypes.c_long(self.pid), ctypes.c_void_p(address),
                      ctypes.c_void_p(data)) < 0:
                raise OSError(ctypes.get_errno(), os.strerror(ctypes.get_errno()))
        try:
            request(PTRACE_SEIZE, PTRACE_O_TRACESYSGOOD)
            request(PTRACE_INTERRUPT)
        except OSError as error:
            self.result = f"the program could not be traced: {error}"
            self.attached.set()
            return
        self.attached.set()
        info = ctypes.create_string_buffer(88)
        inject = 0
        while True:
            _, status = os.waitpid(self.pid, WALL)
            if os.WIFEXITED(status) or os.WIFSIGNALED(status):
                # The program is this process's child: the tracer's wait reaps it.
                killed = os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGKILL
                if self.result == "killed" and not killed:
                    self.result = f"the program ended with status {status}, not killed"
                self.result = self.result or "the program ended before it named a file"
                return
            stop = os.WSTOPSIG(status)
            if stop == signal.SIGTRAP | 0x80:
                ptrace(ctypes.c_long(PTRACE_GET_SYSCALL_INFO), ctypes.c_long(self.pid), ctypes.c_void_p(88), info)
                op, number = info.raw[0], struct.unpack_from("Q", info.raw, 24)[0]
                if op == 1 and number in NAMING_CALLS:
                    os.kill(self.pid, signal.SIGKILL)
                    self.result = "killed"
            elif status >> 16 != PTRACE_EVENT_STOP and stop != signal.SIGTRAP:
                inject = stop
            try:
                request(PTRACE_SYSCALL, inject)
            except OSError:
                pass  # killed meanwhile; the wait reports it
            inject = 0

    def outcome(self):
        self.thread.join(timeout=60)
        check(not self.thread.is_alive(), "the save neither named a file nor ended within 60 s")
        check(self.result == "killed", self.result)


def files_holding(folders, text, since=None):
    """The files among the folders that hold the text; given a time, in /tmp and /dev/shm too, those
    changed since."""
    found = []
    shared = [] if since is None else [("/tmp", True), ("/dev/shm", True)]
    for folder, changed_only in [(folder, False) for folder in folders] + shared:
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                try:
                    status = os.lstat(path)
                    old = changed_only and max(status.st_mtime, status.st_ctime) < since
                    if not stat.S_ISREG(status.st_mode) or old:
                        continue
                    with open(path, "rb") as file:
                        if text in file.read():
                            found.append(path)
                except OSError:
                    continue
    return found


def scenario_killed_saving(s, _):
    """The program is killed as its save is about to name the new file: MyPassword.txt is absent or
    whole, and no other file holds the password, in the home, runtime and working folders or in
    /tmp."""
    if os.geteuid() != 0:
        raise Skip("only root may trace the program, which is not dumpable")
    since = time.time()
    s.generate()
    _, password = copy_password(s)
    line = PURPOSE_1251 + b":" + password.encode("ascii") + b"\r\n"
    dialog = s.dialog()
    killer = KillAtNaming(s.program.pid)
    s.click(dialog, SAVE["cmdOK"])
    killer.outcome()
    target = os.path.join(s.home, "MyPassword.txt")
    if os.path.lexists(target):
        with open(target, "rb") as file:
            content = file.read()
        check(content == line, f"MyPassword.txt holds {content!r}, not the whole line")
    left = [path for path in files_holding([s.home, s.runtime, s.work], line[:-2], since) if path != target]
    check(not left, f"files left with the password: {left}")


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    scenario, binary, workdir = sys.argv[1:4]
    context = {"binary": binary, "workdir": workdir, "cups": sys.argv[4] if len(sys.argv) > 4 else None}
    function = globals().get("scenario_" + scenario)
    if function is None:
        print(f"unknown scenario {scenario}", file=sys.stderr)
        return 2
    os.makedirs(workdir, exist_ok=True)
    env = {}
    if scenario.startswith("print_"):
        try:
            env["CUPS_SERVER"] = os.path.join(cups(context), "run", "cups.sock")
        except Skip as skip:
            print(f"SKIPPED: {skip}")
            return SKIPPED
    elif scenario == "no_printer":
        env["CUPS_SERVER"] = os.path.join(workdir, "no-scheduler-here.sock")
    try:
        session = Session(binary, workdir, env, PREPARE.get(scenario))
    except Skip as skip:
        print(f"SKIPPED: {skip}")
        return SKIPPED
    try:
        function(session, context)
    except Failure as failure:
        print(f"FAILED: {scenario}: {failure}")
        session.close()
        with open(os.path.join(session.root, "tamberly.log")) as log:
            sys.stdout.write(log.read())
        return 1
    except Skip as skip:
        print(f"SKIPPED: {skip}")
        return SKIPPED
    finally:
        # Whatever happened, the program and its X server end here, by their ids.
        session.close()
    shutil.rmtree(session.root, ignore_errors=True)
    print(f"PASSED: {scenario}")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
