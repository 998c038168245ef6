#!/usr/bin/env python3
"""The Windows packages as a user meets them, under Wine, each in its own copy of the template prefix.

    windows_packages.py installer|zip PACKAGE WORKDIR

installer: PACKAGE (tamberly-<version>-win64.exe) speaks Russian in an English locale, and installs
silently under Program Files with a Start menu shortcut and an uninstall entry; the installed program shows its main window; the silent
uninstall takes all three away. zip: PACKAGE (tamberly-<version>-win64.zip) holds the program and a
read-me Notepad shows as it is written, and the unpacked program shows its main window.
WORKDIR/template is the prefix the end-to-end tests share (made first when it is missing).
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import traceback
import zipfile

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e")
sys.path[:0] = [E2E, os.path.join(E2E, "wine")]
import e2e  # noqa: E402
import wine_prefix  # noqa: E402
from e2e import check, poll  # noqa: E402
from wine_session import WineSession  # noqa: E402
from xvfb import end_process  # noqa: E402

INSTALL_DIR = r"C:\Program Files\Tamberly"
INSTALLED_EXE = INSTALL_DIR + r"\tamberly.exe"
UNINSTALLER = INSTALL_DIR + r"\Uninstall.exe"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tamberly"
WIZARD_TITLE = "Установка Tamberly"
SHORTCUT = "ProgramData/Microsoft/Windows/Start Menu/Programs/Tamberly.lnk"


def unix_path(s, windows_path):
    """Where a path on drive c: of the session's prefix lies."""
    check(windows_path.startswith("C:\\"), f"{windows_path} is not on drive c:")
    return os.path.join(s.prefix, "drive_c", *windows_path[3:].split("\\"))


def shell_link(data):
    """The target and the icon location of a shell link (.lnk) file, after its published format."""
    def number(at, size):
        return int.from_bytes(data[at:at + size], "little")
    check(number(0, 4) == 0x4C, "the shortcut is not a shell link")
    flags = number(0x14, 4)
    at = 0x4C
    if flags & 0x1:  # an item id list
        at += 2 + number(at, 2)
    target = None
    if flags & 0x2:  # link info: where the target lies on a local volume
        if number(at + 8, 4) & 0x1:
            start = at + number(at + 16, 4)
            target = data[start:data.index(b"\0", start)].decode("latin-1")
        at += number(at, 4)
    strings = {}
    width = 2 if flags & 0x80 else 1
    for bit, name in ((0x4, "name"), (0x8, "relative path"), (0x10, "working folder"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            length = number(at, 2) * width
            text = data[at + 2:at + 2 + length].decode("utf-16-le" if width == 2 else "latin-1")
            # Wine counts the terminating zero that Windows leaves out.
            strings[name] = text.rstrip("\0")
            at += 2 + length
    return target, strings.get("icon"), number(0x38, 4)


def uninstall_entry(s):
    """The values of the uninstall key, or None when there is none."""
    result = subprocess.run(["wine", "reg", "query", UNINSTALL_KEY], env=s.env, capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    if result.returncode != 0:
        return None
    text = result.stdout.decode("utf-8", "replace")
    return dict(re.findall(r"^\s+(\S+)\s+REG_\w+\s+(.*?)\r?$", text, re.M))


def check_main_window_and_end(s):
    """The program shows its main window with its caption; then it is ended by its id, so nothing here
    waits on a key reaching it (what its keys do, the end-to-end scenarios test)."""
    title = s.title(s.main)
    check(title == e2e.MAIN_TITLE + wine_prefix.USER_NAME, f"caption is {title!r}")
    end_process(s.program, timeout=20)


def check_wizard_speaks_russian(s, package):
    """The wizard starts in an English locale, where an installer that follows the system's language
    would speak English, and is ended once its window shows."""
    wizard = subprocess.Popen(["wine", package], env=dict(s.env, LC_ALL="C"), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # By their titles, not by xdotool's match: in that locale Wine's plain WM_NAME is not Cyrillic.
    def titles():
        check(wizard.poll() is None, f"the installer ended with exit code {wizard.returncode}")
        return {s.xdotool("getwindowname", w, check_result=False).strip() for w in s.windows(".")}
    try:
        poll(lambda: WIZARD_TITLE in titles(), f"the installer's window {WIZARD_TITLE!r}", timeout=60)
    finally:
        end_process(wizard, timeout=20)


def check_installed(s):
    check(os.path.isfile(unix_path(s, INSTALLED_EXE)), f"{INSTALLED_EXE} was not installed")
    link = os.path.join(s.prefix, "drive_c", SHORTCUT)
    check(os.path.isfile(link), f"no Start menu shortcut {SHORTCUT}")
    with open(link, "rb") as file:
        target, icon, icon_index = shell_link(file.read())
    check(target == INSTALLED_EXE, f"the shortcut starts {target!r}")
    check((icon, icon_index) == (INSTALLED_EXE, 0), f"the shortcut's icon is {icon!r}, {icon_index}")
    entry = uninstall_entry(s)
    check(entry is not None, f"no uninstall entry {UNINSTALL_KEY}")
    expected = {"DisplayName": "Tamberly", "UninstallString": f'"{UNINSTALLER}"',
                "DisplayIcon": INSTALLED_EXE + ",0"}
    wrong = {name: entry.get(name) for name, value in expected.items() if entry.get(name) != value}
    check(not wrong, f"the uninstall entry holds {wrong}")


def scenario_installer(package, workdir, template):
    def install(s):
        check_wizard_speaks_russian(s, package)
        wine_prefix.run_wine(s.env, ["wine", package, "/S"], wait_server=False)
        check_installed(s)

    session = WineSession(INSTALLED_EXE, workdir, template, prepare=install)
    try:
        check_main_window_and_end(session)
        # The uninstaller copies itself to a temporary folder and returns at once; the copy has done
        # its work when the prefix's wineserver ends.
        wine_prefix.run_wine(session.env, ["wine", UNINSTALLER, "/S"])
        installed = (unix_path(session, INSTALL_DIR), os.path.join(session.prefix, "drive_c", SHORTCUT))
        left = [path for path in installed if os.path.exists(path)]
        check(not left, f"the uninstaller left {left}")
        check(uninstall_entry(session) is None, f"the uninstaller left {UNINSTALL_KEY}")
    finally:
        session.close()
    return session


def scenario_zip(package, workdir, template):
    top = os.path.splitext(os.path.basename(package))[0]

    def unpack(s):
        with zipfile.ZipFile(package) as archive:
            names = sorted(archive.namelist())
            check(names == [f"{top}/readme.txt", f"{top}/tamberly.exe"], f"the zip holds {names}")
            readme = archive.read(f"{top}/readme.txt")
            archive.extractall(s.work)
        # Notepad before Windows 10 reads a file without a byte-order mark in the ANSI code page and
        # shows bare LF line ends as one line.
        check(readme.startswith(b"\xef\xbb\xbf"), "the read-me has no UTF-8 byte-order mark")
        check(readme.count(b"\n") == readme.count(b"\r\n") > 0, "the read-me's lines do not all end in CR LF")
        text = readme[3:].decode("utf-8")
        check(re.search("[а-яё]{4}", text) and "tamberly.exe" in text, "not the Russian read-me")

    # Drive d: is the session's working folder.
    session = WineSession(rf"D:\{top}\tamberly.exe", workdir, template, prepare=unpack)
    try:
        check_main_window_and_end(session)
    finally:
        session.close()
    return session


SCENARIOS = {"installer": scenario_installer, "zip": scenario_zip}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in SCENARIOS:
        print(__doc__, file=sys.stderr)
        return 2
    scenario, package, workdir = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    template = os.path.join(workdir, "template")
    if not os.path.isdir(wine_prefix.prefix_of(template)):
        wine_prefix.make_template(template)
    try:
        session = SCENARIOS[scenario](package, workdir, template)
    except e2e.Failure as failure:
        print(f"FAILED: {scenario}: {failure}")
        traceback.print_exc(limit=-3)
        return 1
    shutil.rmtree(session.root, ignore_errors=True)
    print(f"PASSED: {scenario} (prefix copied in {session.copy_seconds:.2f} s)")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
