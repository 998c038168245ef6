#!/usr/bin/env python3
"""The Windows packages as a user meets them, under Wine, each in its own copy of the template prefix.

    windows_packages.py installer|zip PACKAGE WORKDIR

installer: PACKAGE (tamberly-<version>-win64.exe) speaks Russian in an English locale, and installs
silently under Program Files with the licence, a Start menu shortcut and an uninstall entry naming the
publisher, the contact and the home page, and starts nothing; the installed program shows its main
window; while it runs, a silent uninstall fails and changes
nothing, and so does a silent install over it; while another program holds its read-me, the uninstaller,
silent or through its wizard, removes nothing and names the file; once it is closed, the silent uninstall takes all of it
away, its crash-report exclusion too. Installed again through the wizard, it starts from the finish page. zip: PACKAGE (tamberly-<version>-win64.zip) holds the program, the licence
and a read-me Notepad shows as it is written, which names what the program writes in the registry,
and the unpacked program shows its main window.
The identity the packages must show comes in TAMBERLY_VENDOR, TAMBERLY_CONTACT and TAMBERLY_HOMEPAGE.
WORKDIR/template is the prefix the end-to-end tests share (made first when it is missing).
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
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
INSTALLED_LICENCE = INSTALL_DIR + r"\LICENSE.txt"
INSTALLED_README = INSTALL_DIR + r"\readme.txt"
WER_EXCLUSIONS = r"HKCU\Software\Microsoft\Windows\Windows Error Reporting\ExcludedApplications"
# Where Wine's WerAddExcludedApplication records the exclusion instead: one level higher, without
# "Windows\".
WINE_WER_EXCLUSIONS = r"HKCU\Software\Microsoft\Windows Error Reporting\ExcludedApplications"
# Where a copy of the uninstaller runs in place (_?=) and returns its own exit code, as NSIS's own
# copy in the temporary folder does; the uninstaller started as such returns at once.
UNINSTALLER_COPY = r"C:\windows\temp\tamberly-uninstall.exe"
INSTALLER_COPY = r"C:\windows\temp\tamberly-setup.exe"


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


def check_main_window(s):
    title = s.title(s.main)
    check(title == e2e.MAIN_TITLE + wine_prefix.USER_NAME, f"caption is {title!r}")


def check_main_window_and_end(s):
    """The program shows its main window with its caption; then it is ended by its id, so nothing here
    waits on a key reaching it (what its keys do, the end-to-end scenarios test)."""
    check_main_window(s)
    end_process(s.program, timeout=20)


def wer_exclusion(s, name="tamberly.exe", key=WER_EXCLUSIONS):
    """Whether NAME's value is among the user's crash-report exclusions under KEY."""
    return subprocess.run(["wine", "reg", "query", key, "/v", name], env=s.env,
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=60).returncode == 0


def add_wer_exclusions(s):
    """The value Windows' WerAddExcludedApplication writes for the running program, which Wine's writes
    under WINE_WER_EXCLUSIONS instead, and another program's beside it."""
    for name in ("tamberly.exe", "other.exe"):
        wine_prefix.run_wine(s.env, ["wine", "reg", "add", WER_EXCLUSIONS, "/v", name, "/t", "REG_DWORD", "/d",
                                     "1", "/f"], wait_server=False)


def wine_exit_code(s, command_line):
    """Runs a Windows command line to its end and gives its exit code; the prefix's wineserver stays up.
    Through a batch file, which passes the line as it is (NSIS reads _?= only unquoted, though the
    folder holds a blank) and waits for a windowed program too."""
    batch = r"C:\windows\temp\tamberly-test.cmd"
    with open(unix_path(s, batch), "w", newline="\r\n") as file:
        file.write(f"@{command_line}\n@exit /b %errorlevel%\n")
    return subprocess.run(["wine", "cmd", "/c", batch], env=s.env, capture_output=True, stdin=subprocess.DEVNULL,
                          timeout=120).returncode


def check_refused_while_running(s, package):
    """With the program running, the silent uninstaller and the silent installer each end with a
    failure and leave everything as it was."""
    shutil.copyfile(unix_path(s, UNINSTALLER), unix_path(s, UNINSTALLER_COPY))
    exe = unix_path(s, INSTALLED_EXE)
    with open(exe, "rb") as file:
        program = file.read()
    code = wine_exit_code(s, f'"{UNINSTALLER_COPY}" /S _?={INSTALL_DIR}')
    check(code != 0, "the silent uninstall reported success while the program ran")
    check_installed(s)
    check(wer_exclusion(s), "the uninstall refused removed the crash-report exclusion")
    shutil.copyfile(package, unix_path(s, INSTALLER_COPY))
    code = wine_exit_code(s, f'"{INSTALLER_COPY}" /S')
    check(code != 0, "the silent install over the running program reported success")
    check_installed(s)
    with open(exe, "rb") as file:
        check(file.read() == program, "the refused install changed the program")
    check(s.running(), "the program ended during the refused uninstall and install")


def start_command(s, command_line):
    """Starts a Windows command line through a batch file, as wine_exit_code runs one, and returns
    the process at once."""
    batch = r"C:\windows\temp\tamberly-started.cmd"
    with open(unix_path(s, batch), "w", newline="\r\n") as file:
        file.write(f"@{command_line}\n")
    return subprocess.Popen(["wine", "cmd", "/c", batch], env=s.env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def message_texts(s):
    """The texts of the message boxes shown, read by another program as a screen reader reads them:
    the text's control is 0xFFFF on Windows, 100 under Wine."""
    probe = os.environ["TAMBERLY_WINE_PROBE"]
    texts = []
    for control in ("100", "65535"):
        out = subprocess.run(["wine", probe, "show-texts", "#32770", control], env=s.env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=60).stdout.decode("utf-8", "replace")
        texts += [line[len("text "):] for line in out.splitlines() if line.startswith("text ")]
    return texts


def check_refused_while_held(s):
    """Another program holds the read-me open without letting it be removed: the uninstaller, silent or
    not, removes nothing, and its message names the file."""
    shutil.copyfile(unix_path(s, UNINSTALLER), unix_path(s, UNINSTALLER_COPY))
    holder = subprocess.Popen(["wine", os.environ["TAMBERLY_WINE_PROBE"], "hold", INSTALLED_README], env=s.env,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    wizard = None
    try:
        line = holder.stdout.readline().strip()
        check(line == "ready", f"holding the read-me: {line!r}")
        code = wine_exit_code(s, f'"{UNINSTALLER_COPY}" /S _?={INSTALL_DIR}')
        check(code != 0, "the silent uninstall reported success with a file held")
        check_installed(s)
        check(os.path.isfile(unix_path(s, INSTALLED_README)), "the refused uninstall removed the read-me")
        wizard = start_command(s, f'"{UNINSTALLER_COPY}" _?={INSTALL_DIR}')
        window = poll(lambda: s.windows("Tamberly"), "the uninstaller's window", timeout=60)[0]
        # Enter on the confirmation page starts the removal, which the held file stops.
        s.xdotool("windowactivate", "--sync", window, "key", "--clearmodifiers", "Return", check_result=False)
        texts = poll(lambda: [text for text in message_texts(s) if "readme.txt" in text], "the uninstaller's message",
                     timeout=60)
        check(INSTALLED_README in texts[0], f"the message names no held file: {texts[0]!r}")
        # OK on the message, then Enter on the page that tells the removal failed, ends the wizard.
        deadline = time.monotonic() + 60
        while s.windows("Tamberly"):
            check(time.monotonic() < deadline, "the uninstaller's windows did not close")
            s.xdotool("windowactivate", "--sync", s.windows("Tamberly")[0], "key", "--clearmodifiers", "Return",
                      check_result=False)
            time.sleep(1.5)
        check_installed(s)
        check(os.path.isfile(unix_path(s, INSTALLED_README)), "the refused uninstall removed the read-me")
    finally:
        if wizard:
            end_process(wizard, timeout=20)
        holder.stdin.close()
        end_process(holder, timeout=20)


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


def check_wizard_starts_program(s, package):
    """Installed through the wizard, Enter on each page, the finish page's box, checked, starts the
    program once the wizard ends."""
    wizard = subprocess.Popen(["wine", package], env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        window = poll(lambda: s.windows(f"^{re.escape(WIZARD_TITLE)}$"), "the installer's window", timeout=60)[0]
        # Welcome, folder, then the finish page once the files are in; a key sent while a page is
        # still coming, or while the files are copied, does nothing.
        deadline = time.monotonic() + 120
        while wizard.poll() is None:
            check(time.monotonic() < deadline, "the wizard did not end after Enter on each page")
            # The window goes when the last Enter ends the wizard.
            s.xdotool("windowactivate", "--sync", window, "key", "--clearmodifiers", "Return", check_result=False)
            time.sleep(1.5)
        check(wizard.returncode == 0, f"the wizard ended with exit code {wizard.returncode}")
    finally:
        end_process(wizard, timeout=20)
    check_installed(s)
    poll(lambda: s.windows("^" + re.escape(e2e.MAIN_TITLE)), "the program started from the finish page",
         timeout=60)


def check_installed(s):
    check(os.path.isfile(unix_path(s, INSTALLED_EXE)), f"{INSTALLED_EXE} was not installed")
    check(os.path.isfile(unix_path(s, INSTALLED_LICENCE)), f"{INSTALLED_LICENCE} was not installed")
    link = os.path.join(s.prefix, "drive_c", SHORTCUT)
    check(os.path.isfile(link), f"no Start menu shortcut {SHORTCUT}")
    with open(link, "rb") as file:
        target, icon, icon_index = shell_link(file.read())
    check(target == INSTALLED_EXE, f"the shortcut starts {target!r}")
    check((icon, icon_index) == (INSTALLED_EXE, 0), f"the shortcut's icon is {icon!r}, {icon_index}")
    entry = uninstall_entry(s)
    check(entry is not None, f"no uninstall entry {UNINSTALL_KEY}")
    expected = {"DisplayName": "Tamberly", "UninstallString": f'"{UNINSTALLER}"',
                "DisplayIcon": INSTALLED_EXE + ",0", "Publisher": os.environ["TAMBERLY_VENDOR"],
                "Contact": os.environ["TAMBERLY_CONTACT"], "URLInfoAbout": os.environ["TAMBERLY_HOMEPAGE"]}
    wrong = {name: entry.get(name) for name, value in expected.items() if entry.get(name) != value}
    check(not wrong, f"the uninstall entry holds {wrong}")


def scenario_installer(package, workdir, template):
    def install(s):
        check_wizard_speaks_russian(s, package)
        wine_prefix.run_wine(s.env, ["wine", package, "/S"], wait_server=False)
        check_installed(s)
        # Nothing starts after a silent install; a program that did would show its window by now.
        time.sleep(3)
        check(not s.windows("^" + re.escape(e2e.MAIN_TITLE)), "the silent install started the program")

    session = WineSession(INSTALLED_EXE, workdir, template, prepare=install)
    try:
        check_main_window(session)
        check(wer_exclusion(session, key=WINE_WER_EXCLUSIONS),
              f"the running program's crash-report exclusion is not under {WINE_WER_EXCLUSIONS}")
        add_wer_exclusions(session)
        check_refused_while_running(session, package)
        end_process(session.program, timeout=20)
        check_refused_while_held(session)
        # The uninstaller copies itself to a temporary folder and returns at once; the copy has done
        # its work when the prefix's wineserver ends.
        wine_prefix.run_wine(session.env, ["wine", UNINSTALLER, "/S"])
        installed = (unix_path(session, INSTALL_DIR), os.path.join(session.prefix, "drive_c", SHORTCUT))
        left = [path for path in installed if os.path.exists(path)]
        check(not left, f"the uninstaller left {left}")
        check(uninstall_entry(session) is None, f"the uninstaller left {UNINSTALL_KEY}")
        check(not wer_exclusion(session), "the uninstaller left the crash-report exclusion")
        check(wer_exclusion(session, "other.exe"), "the uninstaller removed another program's exclusion")
        check_wizard_starts_program(session, package)
    finally:
        session.close()
    return session


def scenario_zip(package, workdir, template):
    top = os.path.splitext(os.path.basename(package))[0]

    def unpack(s):
        with zipfile.ZipFile(package) as archive:
            names = sorted(archive.namelist())
            check(names == [f"{top}/LICENSE.txt", f"{top}/readme.txt", f"{top}/tamberly.exe"],
                  f"the zip holds {names}")
            readme = archive.read(f"{top}/readme.txt")
            licence = archive.read(f"{top}/LICENSE.txt")
            archive.extractall(s.work)
        # Notepad before Windows 10 reads a file without a byte-order mark in the ANSI code page and
        # shows bare LF line ends as one line.
        check(readme.startswith(b"\xef\xbb\xbf"), "the read-me has no UTF-8 byte-order mark")
        check(readme.count(b"\n") == readme.count(b"\r\n") > 0, "the read-me's lines do not all end in CR LF")
        text = readme[3:].decode("utf-8")
        check(re.search("[а-яё]{4}", text) and "tamberly.exe" in text, "not the Russian read-me")
        check(licence.startswith(b"                    GNU GENERAL PUBLIC LICENSE\r\n                       Version 3,")
              and licence.count(b"\n") == licence.count(b"\r\n"), "LICENSE.txt is not the GPL 3 with CR LF")
        # The one thing the program writes in the registry, named where the read-me speaks of it.
        words = " ".join(text.split())
        check("ничего не пишет в реестр" not in words, "the read-me says the program writes nothing in the registry")
        check(WER_EXCLUSIONS in words and "значение tamberly.exe" in words,
              "the read-me does not name the crash-report exclusion the program writes")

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
