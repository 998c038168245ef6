#!/usr/bin/env python3
"""The Linux program as a blind user meets it: Orca over the accessibility bus, its speech recorded at
the synthesizer, in a Russian session driven by keys only.

    e2e_screen_reader.py BINARY WORKDIR

speech-dispatcher runs with a configuration of its own whose only output module is the generic one,
set to append each utterance as one line to a file instead of sounding it. Every run has its own X
server, session bus, accessibility bus, home and Orca settings, and ends what it started by id. Every
wait is a bounded poll of the utterance file. Exit code 77 reports the run skipped.
"""

import contextlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from xvfb import SessionBus, Xvfb, end_process  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import Failure, Skip, a11y_text_of, check, poll  # noqa: E402

SKIPPED = 77
LOCALE = "ru_RU.UTF-8"
MAIN_TITLE = "Генератор паролей для пользователя:   "
SAVE_TITLE = "Сохранить пароль"
PASSWORD_NAME = "Ваш пароль:"
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# An utterance is cut into chunks at these characters; none of them is ever spoken here.
NO_DELIMITERS = "`"


def compiled_locale(workdir):
    """The Russian locale compiled once into WORKDIR for LOCPATH, as no locale is installed."""
    locales = os.path.join(workdir, "screen-reader-locale")
    if not os.path.isdir(os.path.join(locales, LOCALE)):
        os.makedirs(locales, exist_ok=True)
        subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", os.path.join(locales, LOCALE)],
                       check=True, timeout=120, capture_output=True)
    return locales


def other_orcas():
    """The Orca processes of this user, as Orca itself looks for them."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
    return found.stdout.split()


class Speech:
    """speech-dispatcher whose synthesizer writes each utterance as one line of a file."""

    def __init__(self, root, env):
        self.file = os.path.join(root, "spoken.txt")
        config = os.path.join(root, "speechd")
        os.makedirs(os.path.join(config, "modules"))
        logs = os.path.join(root, "speechd-logs")
        os.makedirs(logs)
        with open(os.path.join(config, "speechd.conf"), "w") as conf:
            conf.write(f'LogLevel 3\nLogDir "{logs}"\n'
                       # No sound card: libao's null driver (HOME/.libao) takes what nobody hears.
                       'AudioOutputMethod "libao"\n'
                       'AddModule "record" "sd_generic" "record.conf"\nDefaultModule record\n'
                       'DefaultLanguage "ru"\n')
        with open(os.path.join(config, "modules", "record.conf"), "w") as conf:
            conf.write(f'GenericExecuteSynth "printf \'%s\\\\n\' \\\'$DATA\\\' >> {self.file}"\n'
                       'AddVoice "ru" "male1" "ru"\nGenericLanguage "ru" "ru" "utf-8"\n'
                       f'GenericMaxChunkLength 100000\nGenericDelimiters "{NO_DELIMITERS}"\n')
        with open(os.path.join(env["HOME"], ".libao"), "w") as conf:
            conf.write("default_driver=null\n")
        self.socket = os.path.join(env["XDG_RUNTIME_DIR"], "speechd.sock")
        self.process = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
             "--socket-path", self.socket, "--log-dir", logs],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        poll(lambda: os.path.exists(self.socket), "speech-dispatcher's socket")
        self.seen = 0

    def lines(self):
        try:
            with open(self.file, encoding="utf-8", errors="replace") as spoken:
                return [line.strip() for line in spoken.read().splitlines()]
        except FileNotFoundError:
            return []

    def mark(self):
        """From here on: the utterances before now are not looked at again."""
        self.seen = len(self.lines())

    def since(self):
        return self.lines()[self.seen:]

    def wait(self, predicate, what, timeout=20.0):
        """Waits for an utterance since the mark that PREDICATE accepts; returns it."""
        def found():
            for line in self.since():
                if predicate(line):
                    return line
            return None
        try:
            return poll(found, what, timeout)
        except Failure as failure:
            raise Failure(f"{failure}; heard: {self.since()!r}") from None

    def quiet(self, settle=1.0, timeout=20.0):
        """Waits until nothing new has been said for SETTLE seconds."""
        count, since = len(self.lines()), time.monotonic()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = len(self.lines())
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= settle:
                return
        raise Failure("the screen reader never fell silent")

    def close(self):
        end_process(self.process)


ORCA_SETTINGS = {
    "general": {"enableSpeech": True, "enableTutorialMessages": False, "enableKeyEcho": False,
                "enableEchoByCharacter": False, "enableEchoByWord": False, "messagesAreDetailed": True,
                "speechServerFactory": "orca.speechdispatcherfactory",
                "speechServerInfo": ["Default Synthesizer", "default"],
                "startingProfile": ["Default", "default"], "activeProfile": ["Default", "default"]},
    "profiles": {"default": {"profile": ["Default", "default"]}},
    "pronunciations": {},
    "keybindings": {},
}


class Desktop:
    """A Russian desktop session with a screen reader: X server, session and accessibility buses,
    speech-dispatcher, Orca, then the program."""

    def __init__(self, binary, workdir):
        for tool in ("orca", "speech-dispatcher", LAUNCHER, "xdotool", "openbox"):
            if not shutil.which(tool) and not os.path.exists(tool):
                raise Skip(f"{tool} is not installed")
        self.root = tempfile.mkdtemp(prefix="reader-", dir=workdir)
        self.processes = []
        self.xvfb = self.bus = self.speech = None
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder)
        os.chmod(runtime, 0o700)
        try:
            self.xvfb = Xvfb()
            self.env = {
                "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                "HOME": home,
                "USER": os.environ.get("USER", "tester"),
                "XDG_RUNTIME_DIR": runtime,
                "XDG_CACHE_HOME": os.path.join(runtime, "cache"),
                "XDG_CONFIG_HOME": os.path.join(runtime, "config"),
                "XDG_DATA_HOME": os.path.join(runtime, "data"),
                "DISPLAY": self.xvfb.display,
                "LANG": LOCALE,
                "LANGUAGE": "ru",
                "LOCPATH": compiled_locale(workdir),
                "QT_QPA_PLATFORM": "xcb",
                "GSETTINGS_BACKEND": "memory",
                "NO_AT_BRIDGE": "1",
            }
            self.bus = SessionBus(runtime, self.env)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
            # A window manager activates each new window, which is when a screen reader names it.
            self.start("openbox", ["openbox", "--sm-disable"])
            self.start("at-spi-bus-launcher", [LAUNCHER, "--launch-immediately"])
            self.speech = Speech(self.root, self.env)
            self.env["SPEECHD_ADDRESS"] = "unix_socket:" + self.speech.socket
            prefs = os.path.join(runtime, "orca")
            os.makedirs(prefs)
            with open(os.path.join(prefs, "user-settings.conf"), "w") as settings:
                json.dump(ORCA_SETTINGS, settings)
            # Orca runs once per user and will not start beside another; --replace would end every
            # Orca of this user, whoever started it.
            try:
                poll(lambda: not other_orcas(), "another Orca of this user to end", timeout=60)
            except Failure:
                raise Skip(f"another Orca of this user is running ({other_orcas()}), and Orca runs once per user")
            self.orca = self.start("orca", ["orca", "--user-prefs", prefs])
            # Orca says it has started once it listens.
            self.speech.wait(lambda line: line, "Orca's first words", timeout=60)
            self.work = os.path.join(self.root, "work")
            os.makedirs(self.work)
            program_env = dict(self.env)
            del program_env["NO_AT_BRIDGE"]
            self.program = self.start("tamberly", [binary], env=program_env, cwd=self.work)
            self.main = self.window("^" + re.escape(MAIN_TITLE))
        except BaseException:
            self.close()
            raise

    def start(self, name, command, env=None, cwd=None):
        log = open(os.path.join(self.root, name + ".log"), "w")
        process = subprocess.Popen(command, env=env or self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.processes.append(process)
        return process

    def xdotool(self, *args, timeout=20.0):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=timeout)
        check(result.returncode == 0, f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def window(self, title_regex, timeout=60.0):
        out = self.xdotool("search", "--sync", "--onlyvisible", "--name", title_regex, timeout=timeout)
        return out.split()[0]

    def keys(self, *keys):
        """Presses keys one at a time, into whichever window has the focus, as a user's keyboard does."""
        for key in keys:
            self.xdotool("key", "--clearmodifiers", key)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    def close(self):
        for process in reversed(self.processes):
            end_process(process)
        if self.speech:
            self.speech.close()
        if self.bus:
            self.bus.close()
        if self.xvfb:
            self.xvfb.close()


def folder_levels(path):
    """The level of PATH's row in the folder list: 1 for the root, one more for each folder below it."""
    return 1 + len([part for part in path.split("/") if part])


def spoken_as(line, text):
    """Whether the utterance says TEXT and nothing more, but for the full stop the reader ends it with."""
    return line == text or line == text + "."


def check_menu_russian(d, box):
    """The box's context menu, opened by the menu key: the item the arrow reaches is said in Russian."""
    d.speech.mark()
    d.keys("Menu", "Down")
    try:
        item = d.speech.wait(lambda line: line, f"an item of {box}'s menu", timeout=10)
        # The item's name, before its shortcut's keys.
        name = item.split("\t")[0]
        check(re.search("[а-яё]", name, re.I) and not re.search("[a-z]", name, re.I),
              f"{box}'s menu item is said as {item!r}, not in Russian")
    finally:
        d.keys("Escape")
        d.speech.quiet()


class Faults:
    """The faults met along the walk: each step that fails is noted and the walk goes on, since the
    keys it pressed have moved the focus as they would have anyway."""

    def __init__(self):
        self.found = []

    @contextlib.contextmanager
    def step(self, what):
        try:
            yield
        except Failure as failure:
            self.found.append(f"{what}: {failure}")

    def check(self):
        check(not self.found, "\n  ".join([f"{len(self.found)} faults:"] + self.found))


def new_password(d, accepted, what):
    """The password box's text, read over the accessibility bus, once ACCEPTED takes it."""
    return poll(lambda: (lambda text: text if accepted(text) else None)(a11y_text_of(d, PASSWORD_NAME)), what)


def home_after_new_password(d, faults, old):
    """A new password, made from the box with Enter: Home says its first character. The password
    fits one line of the box, so Home goes to its start."""
    d.keys("Return")
    password = new_password(d, lambda text: len(text) == len(old) and text != old, "a new password")
    d.speech.quiet()
    d.speech.mark()
    d.keys("Home")
    with faults.step("Home after a new password"):
        # A capital is told by the voice's pitch, not in the text.
        d.speech.wait(lambda line: spoken_as(line.upper(), password[0].upper()),
                      f"the first character {password[0]!r}", timeout=10)
    d.speech.quiet()


def scenario_task_by_keys(d):
    faults = Faults()
    # At start the window is named with its user, and the focus on Generate is said.
    d.speech.wait(lambda line: line.startswith(MAIN_TITLE), "the main window's name")
    d.speech.wait(lambda line: line.startswith("Сгенерировать пароль"), "the focus on Generate")
    d.speech.quiet()

    # Control: Tab goes round the window in its order, each control said by its Russian name.
    for name in ("Выход", "Длина пароля:", PASSWORD_NAME, "Случайное число символов", "Печать",
                 "Благозвучность", "Очистить", "Сохранить        пароль", "О программе и авторе",
                 "Сгенерировать пароль"):
        d.speech.mark()
        d.keys("Tab")
        d.speech.wait(lambda line, name=name: line.startswith(name), f"Tab to reach {name!r}")
    d.speech.quiet()
    d.keys("Tab", "Tab")  # to the length box
    d.speech.quiet()

    for length in (1, 8, 254):
        d.keys("ctrl+a")
        d.type(str(length))
        d.keys("Return")
        password = new_password(d, lambda text, n=length: len(text) == n, f"a password of {length} characters")
        d.speech.quiet()
        d.speech.mark()
        d.keys("Tab")
        with faults.step(f"focus on a {length}-character password"):
            d.speech.wait(lambda line, p=password: spoken_as(line, p),
                          f"the whole password {password!r} said as the box gets the focus", timeout=10)
        d.speech.quiet()
        if length == 8:
            home_after_new_password(d, faults, password)
        if length != 254:
            d.keys("shift+Tab")
            d.speech.quiet()

    # Control: where-am-I reads the whole password.
    d.speech.mark()
    d.keys("KP_Enter")
    d.speech.wait(lambda line: spoken_as(line, password), "where-am-I to read the whole password")
    d.speech.quiet()

    with faults.step("the password box's menu"):
        check_menu_russian(d, "the password box")
    d.keys("shift+Tab")
    d.speech.quiet()
    with faults.step("the length box's menu"):
        check_menu_russian(d, "the length box")
    d.keys("Tab")
    d.speech.quiet()

    # The save dialog, opened from its button: said as a dialog, then the folder the file goes into.
    home = d.env["HOME"]
    level = folder_levels(home)
    os.makedirs(os.path.join(home, "keys"))
    d.keys("Tab", "Tab", "Tab", "Tab", "Tab")
    d.speech.wait(lambda line: line.startswith("Сохранить        пароль"), "the focus on Save")
    d.speech.quiet()
    d.speech.mark()
    d.keys("space")
    with faults.step("the save dialog opened"):
        d.speech.wait(lambda line: line.startswith(SAVE_TITLE + " диалог"), "the save dialog said as a dialog")
    current = f"открыта, уровень {level}, текущая папка"
    with faults.step("entering the folder list"):
        d.speech.wait(lambda line: current in line, f"the open folder said ({current!r})")
        d.speech.quiet()
        check(any(line.startswith(os.path.basename(home)) for line in d.speech.since()),
              f"the open folder's name is not said: {d.speech.since()!r}")
    d.speech.quiet()

    # Leaving the list and coming back says the open folder again.
    d.keys("Tab")
    d.speech.quiet()
    d.speech.mark()
    d.keys("shift+Tab")
    with faults.step("coming back to the folder list"):
        d.speech.wait(lambda line: current in line, "the open folder said again")
    d.speech.quiet()

    # The subfolder, highlighted, is one level down and not current; opened, it is.
    d.speech.mark()
    d.keys("Down")
    below = f"уровень {level + 1}"
    with faults.step("a highlighted subfolder"):
        d.speech.wait(lambda line: line.rstrip(".") == below, f"the subfolder said as {below!r}")
        d.speech.quiet()
        check(not any("текущая папка" in line for line in d.speech.since()),
              f"a highlighted folder is said to be current: {d.speech.since()!r}")
    d.speech.quiet()
    d.speech.mark()
    d.keys("Return")
    opened = f"открыта, уровень {level + 1}, текущая папка"
    with faults.step("opening the subfolder"):
        d.speech.wait(lambda line: opened in line, f"the opened subfolder said ({opened!r})")
        d.speech.quiet()
        check(any(line.startswith("keys") for line in d.speech.since()),
              f"the opened folder's name is not said: {d.speech.since()!r}")
    faults.check()


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    binary, workdir = sys.argv[1:3]
    os.makedirs(workdir, exist_ok=True)
    try:
        desktop = Desktop(binary, workdir)
    except Skip as skip:
        print(f"SKIPPED: {skip}")
        return SKIPPED
    except Failure as failure:
        print(f"FAILED: the desktop did not start: {failure}")
        return 1
    try:
        scenario_task_by_keys(desktop)
    except Failure as failure:
        print(f"FAILED: {failure}")
        print(f"the run's logs and all that was said: {desktop.root}")
        return 1
    finally:
        desktop.close()
    shutil.rmtree(desktop.root, ignore_errors=True)
    print("PASSED")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
