#!/usr/bin/env python3
"""End-to-end tests of the Windows program, tamberly.exe, under Wine: the real exe in an Xvfb with
openbox, driven by xdotool from the same control positions as the Linux program.

    e2e_win32.py SCENARIO TAMBERLY_EXE WORKDIR [CUPS_FIXTURE_DIR]

Each scenario runs in its own copy of the template prefix WORKDIR/template (made first when it is
missing), with its own home and working folder; drive d: is the working folder. Exit code 77 reports
a scenario skipped.
"""

import errno
import os
import shutil
import signal
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine"))
import e2e  # noqa: E402
import wine_prefix  # noqa: E402
from e2e import MAIN, SAVE, SAVE_TITLE, SKIPPED, Skip, check, poll  # noqa: E402
from wine_session import WineSession  # noqa: E402

# Scenarios that mount a file system of their own run in a private mount namespace.
NAMESPACE_MARK = "TAMBERLY_E2E_MOUNT_NAMESPACE"


def open_save_dialog(s):
    s.click(s.main, MAIN["cmdSave"])
    return s.window(f"^{SAVE_TITLE}$")


def pick_drive(s, dialog, key):
    """Opens the drive list and moves its selection with KEY, as a user picks a drive there by
    keyboard: a drive letter, or Down for the next entry."""
    s.click(dialog, SAVE["dskEd"])
    s.key(dialog, key)


def cd_folder(s):
    return os.path.join(s.root, "cdrom")


def map_cd_and_missing_drives(s):
    """e: a folder that Wine reports as a CD-ROM drive; f: a drive whose folder does not exist."""
    os.makedirs(cd_folder(s))
    wine_prefix.map_drive(s.prefix, "e", cd_folder(s))
    wine_prefix.map_drive(s.prefix, "f", os.path.join(s.root, "missing"))
    wine_prefix.mark_cdrom(s.env, "e")


# Scenarios ---------------------------------------------------------------------------------------

def scenario_caption(s, _):
    title = s.title(s.main)
    check(title == e2e.MAIN_TITLE + wine_prefix.USER_NAME, f"caption is {title!r}")
    geometry = s.geometry(s.main)
    check(geometry == (290, 240, 438, 223), f"client area at {geometry[:2]}, {geometry[2]}x{geometry[3]}")
    s.quit_with_escape()


def scenario_cdrom_drive(s, _):
    s.generate()
    dialog = open_save_dialog(s)
    pick_drive(s, dialog, "e")
    s.close_box()  # the warning
    check(s.running() and s.windows(f"^{SAVE_TITLE}$"), "the dialog did not stay open after the warning")
    # The warning blocks nothing: the drive list and the folder list stayed on the CD-ROM drive.
    s.click(dialog, SAVE["cmdOK"])
    password = e2e.saved_password(s.saved_file(cd_folder(s)))
    check(e2e.euphonious_pattern(8).match(password),
          f"{password!r} is not an 8-character euphonious password")
    check(not os.path.exists(os.path.join(s.work, "MyPassword.txt")), "the file went to the working folder")


def scenario_unreadable_drive(s, _):
    s.generate()
    dialog = open_save_dialog(s)
    pick_drive(s, dialog, "f")
    s.close_box()  # "Этот диск не доступен!"
    check(s.running() and s.windows(f"^{SAVE_TITLE}$"), "the dialog did not stay open after the message")
    # Back on the second entry, d:, the next entry down is the CD-ROM drive, whose warning shows;
    # from f: it would be z:, from c: d:, neither with a message.
    pick_drive(s, dialog, "Down")
    s.close_box()
    check(s.running(), "the program ended after the CD-ROM warning")
    s.quit_with_escape()


OLD_FILE = e2e.PURPOSE_1251 + b":OldPass1\r\n"


def full_drive(s):
    """The working folder becomes a small tmpfs that holds an earlier password file and is then
    filled up."""
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tamberly-full", s.work],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise Skip(f"cannot mount a tmpfs here: {result.stderr.strip()}")
    s.cleanups.append(lambda: subprocess.run(["umount", s.work], check=True))
    with open(os.path.join(s.work, "MyPassword.txt"), "wb") as old:
        old.write(OLD_FILE)
    with open(os.path.join(s.work, "filler"), "wb", buffering=0) as filler:
        for size in (65536, 4096, 1):
            try:
                while True:
                    filler.write(b"\0" * size)
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise


def scenario_full_drive(s, _):
    before = sorted(os.listdir(s.work))
    s.generate()
    dialog = open_save_dialog(s)
    s.click(dialog, SAVE["cmdOK"])
    s.close_box()  # the refusal
    check(s.running(), "the program ended after the refused save")
    check(s.windows(f"^{SAVE_TITLE}$"), "the dialog closed after the refused save")
    with open(os.path.join(s.work, "MyPassword.txt"), "rb") as old:
        content = old.read()
    check(content == OLD_FILE, f"the earlier file now holds {content!r}")
    after = sorted(os.listdir(s.work))
    check(after == before, f"the working folder held {before}, now {after}")
    s.quit_with_escape()


def job_pdf(document):
    """A kept CUPS job as a PDF: Wine's printer driver sends PostScript."""
    pdf = document + ".pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={pdf}", document], capture_output=True, check=True, timeout=60)
    return pdf


def scenario_print(s, context):
    fixture = e2e.cups(context)
    s.generate()
    (document,) = e2e.press_print(s, fixture, 1)
    password = e2e.saved_password(s.save_through_dialog())
    e2e.check_printed(job_pdf(document), password)


def scenario_print_long(s, context):
    e2e.scenario_print_long(s, context, job_pdf)


def scenario_screenshots(s, context):
    out = os.path.join(context["workdir"], "screenshots")
    os.makedirs(out, exist_ok=True)
    s.generate()
    main_png = os.path.join(out, "windows-main-window.png")
    width, height, pixel = e2e.grab(s, s.main, main_png)
    check((width, height) == (438, 223), f"main window grabbed as {width}x{height}")
    e2e.check_layout("main window", (width, height), pixel, MAIN, e2e.MAIN_BACKGROUND)
    long_png = os.path.join(out, "windows-main-window-254.png")
    e2e.show_longest_password(s, long_png)

    dialog = open_save_dialog(s)
    save_png = os.path.join(out, "windows-save-dialog.png")
    width, height, pixel = e2e.grab(s, dialog, save_png)
    check((width, height) == (352, 238), f"save dialog grabbed as {width}x{height}")
    e2e.check_layout("save dialog", (width, height), pixel, SAVE, e2e.SAVE_BACKGROUND)
    print(f"screenshots: {main_png} {long_png} {save_png}")
    s.quit_with_escape()


def scenario_hardened(s, context):
    """Another program of the same user may see the running program and end it, but may not read
    its memory: the process's access list, set at start."""
    probe = os.environ.get("TAMBERLY_WINE_PROBE")
    if not probe:
        raise Skip("no program to ask for the process with (TAMBERLY_WINE_PROBE)")
    name = os.path.basename(context["binary"])
    # PROCESS_VM_READ, PROCESS_VM_WRITE | PROCESS_VM_OPERATION, PROCESS_QUERY_LIMITED_INFORMATION
    for rights, answer in (("10", "denied 5"), ("28", "denied 5"), ("1000", "opened")):
        out = subprocess.run(["wine", probe, "open-named", name, rights], env=s.env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=120).stdout
        check(out.strip() == answer, f"asking for rights {rights} gave {out.strip()!r}, not {answer!r}")
    s.quit_with_escape()


def program_pid(s):
    """The Linux process that runs the exe: Wine's loader runs it in the process it was started as."""
    pid = s.program.pid
    with open(f"/proc/{pid}/maps") as maps:
        check("tamberly.exe" in maps.read().lower(), f"process {pid} has no tamberly.exe mapped")
    return pid


# The password box's control id in the main window: 100 and its place in the window's description.
PASSWORD_BOX_ID = 104


def ask_for_box_text(s):
    """Another program reads the password box's text as a screen reader's edit proxy does."""
    probe = os.environ.get("TAMBERLY_WINE_PROBE")
    if not probe:
        raise Skip("no program to read the box's text with (TAMBERLY_WINE_PROBE)")
    out = subprocess.run(["wine", probe, "read-box", "TamberlyFrmGen", str(PASSWORD_BOX_ID)], env=s.env,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120).stdout
    check(out.strip() == "read 254", f"reading the box's text gave {out.strip()!r}")


def secret_memory(s):
    if os.geteuid() != 0:
        raise Skip("reading another process's memory needs root")
    full_drive(s)


def scenario_secret_memory(s, _):
    """The program's memory read as root after each step: while a password is shown, every whole copy
    of it in locked pages, the program's own two (the held password and the box's text) at least; once
    it is replaced, cleared, or copied and let go by the clipboard, and after a save the full drive
    refused and a print without a printer, no piece of 16 characters in UTF-16, 8-bit or UTF-32."""
    pid = program_pid(s)

    def found():
        time.sleep(1.0)  # what the last click started is done
        return e2e.texts_in_memory(e2e.writable_memory(pid))

    def new_password(seen, start):
        start()
        return poll(lambda: next(iter(e2e.shown_passwords(e2e.writable_memory(pid)) - seen), None),
                    "a new 254-character password in the program's memory")

    def shown(step, password, earlier=()):
        texts = found()
        whole, partial, locked = e2e.copies(texts, password)["UTF-16"]
        print(f"{step}: whole UTF-16 copies {whole} ({locked} locked), pieces {partial}", flush=True)
        check(whole == locked, f"{step}: {whole - locked} whole copies of the password outside locked pages")
        check(locked >= 2, f"{step}: {locked} whole copies of the password in locked pages, not 2")
        left_of(step, texts, earlier)

    def left_of(step, texts, passwords):
        for name, password in passwords:
            left = e2e.pieces_left(texts, password)
            print(f"{step}: pieces of {name} left {left}", flush=True)
            check(not any(left.values()), f"{step}: pieces of {name} left in memory {left}")

    s.click(s.main, MAIN["chkBlag"])
    e2e.type_length(s, 254)
    first = new_password(set(), lambda: s.key(s.main, "Return"))
    shown("the first shown", first)
    second = new_password({first}, s.generate)
    shown("a second in its place", second, [("the first", first)])
    ask_for_box_text(s)
    dialog = open_save_dialog(s)
    s.click(dialog, SAVE["cmdOK"])
    s.close_box()  # the full drive
    s.click(dialog, SAVE["cmdCancel"])
    poll(lambda: not s.windows(f"^{SAVE_TITLE}$"), "the save dialog to close")
    s.click(s.main, MAIN["cmdPrint"])
    s.close_box()  # no printer
    shown("a save and a print failed", second, [("the first", first)])
    s.click(s.main, MAIN["lblClear"])
    left_of("cleared", found(), [("the first", first), ("the second", second)])

    third = new_password({first, second}, s.generate)
    _, copied = e2e.copy_password(s)
    check(copied == third, "the clipboard holds another text than the box")
    shown("copied", third)
    poll(lambda: e2e.selection(s) is None, "the clipboard to be cleared", timeout=e2e.CLIPBOARD_LIFETIME + 30,
         interval=0.5)
    shown("the clipboard cleared", third)
    s.click(s.main, MAIN["lblClear"])
    left_of("copied, let go and cleared", found(), [("the first", first), ("the second", second),
                                                    ("the third", third)])
    s.quit_with_escape()


# The ones that need nothing of their own are the Linux program's scenarios, unchanged.
SCENARIOS = {
    "caption": (scenario_caption, None),
    "hardened": (scenario_hardened, None),
    "escape": (e2e.scenario_escape, None),
    "empty_save": (e2e.scenario_empty_save, None),
    "ok_after_clear": (e2e.scenario_ok_after_clear, None),
    "save_file": (e2e.scenario_save_file, None),
    "rejected_length": (e2e.scenario_rejected_length, None),
    "cdrom_drive": (scenario_cdrom_drive, map_cd_and_missing_drives),
    "unreadable_drive": (scenario_unreadable_drive, map_cd_and_missing_drives),
    "full_drive": (scenario_full_drive, full_drive),
    "print": (scenario_print, None),
    "print_long": (scenario_print_long, None),
    "screenshots": (scenario_screenshots, None),
    "secret_memory": (scenario_secret_memory, secret_memory),
}


def in_mount_namespace():
    """Runs this script again in a private mount namespace; its mounts vanish with it."""
    if subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                      capture_output=True).returncode != 0:
        print("SKIPPED: no private mount namespace here (needs root)")
        return SKIPPED
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    return subprocess.run(["unshare", "--mount", "--propagation", "private", sys.executable,
                           os.path.abspath(__file__), *sys.argv[1:]], env=env).returncode


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    scenario, exe, workdir = sys.argv[1:4]
    if scenario not in SCENARIOS:
        print(f"unknown scenario {scenario}", file=sys.stderr)
        return 2
    function, prepare = SCENARIOS[scenario]
    if prepare in (full_drive, secret_memory) and os.environ.get(NAMESPACE_MARK) != "1":
        return in_mount_namespace()
    workdir = os.path.abspath(workdir)
    context = {"binary": exe, "workdir": workdir, "cups": sys.argv[4] if len(sys.argv) > 4 else None}
    template = os.path.join(workdir, "template")
    if not os.path.isdir(wine_prefix.prefix_of(template)):
        wine_prefix.make_template(template)
    env = {}
    if scenario.startswith("print"):
        try:
            env["CUPS_SERVER"] = os.path.join(e2e.cups(context), "run", "cups.sock")
        except Skip as skip:
            print(f"SKIPPED: {skip}")
            return SKIPPED
    started = time.monotonic()
    session = None
    try:
        session = WineSession(os.path.abspath(exe), workdir, template, env, prepare)
        function(session, context)
    except Skip as skip:
        print(f"SKIPPED: {skip}")
        return SKIPPED
    except e2e.Failure as failure:
        print(f"FAILED: {scenario}: {failure}")
        # Where in the scenario it failed.
        traceback.print_exc(limit=-3)
        if session:
            session.close()
            sys.stdout.write(session.program_log())
        return 1
    finally:
        # Whatever happened, the program, its prefix's Wine processes, openbox and the X server end
        # here, by their ids.
        if session:
            session.close()
    shutil.rmtree(session.root, ignore_errors=True)
    print(f"PASSED: {scenario} in {time.monotonic() - started:.1f} s (prefix copied in "
          f"{session.copy_seconds:.2f} s)")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
