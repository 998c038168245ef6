#!/usr/bin/env python3
"""The Windows writer stopped at the moment its temporary file appears, watched from the Linux folder
behind the Wine drive: killed there or right after its write, it leaves nothing with the password; a
name planted there while it is stopped is never replaced; a file swapped in at the target the moment
the new one took its name, or took an old file's place, is found out, and the file written keeps
nothing of the password. And the
folder the list shows, renamed from the Linux side (which Wine cannot refuse) and replaced by another,
takes no file, nor does the one put in its place.

    save_interrupted_win.py WINE_STATE CHILD_EXE kill-at-create|kill-after-write|plant|swap|swap-replace|folder
"""
import ctypes
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

IN_MODIFY, IN_MOVED_TO, IN_CREATE = 0x2, 0x80, 0x100
SECRET = "Dlya vsego:Zq7secretRerere"
OLD = b"the old line\r\n"
PLANTED = b"another user's file\r\n"


def watch(folder):
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
    if fd < 0 or libc.inotify_add_watch(fd, folder.encode(), IN_CREATE | IN_MODIFY | IN_MOVED_TO) < 0:
        raise OSError(ctypes.get_errno(), "inotify")
    return fd


def events(fd, timeout):
    """(mask, name) pairs as they come, until the timeout passes without one."""
    while select.select([fd], [], [], timeout)[0]:
        data = os.read(fd, 65536)
        offset = 0
        while offset < len(data):
            _, mask, _, length = struct.unpack_from("iIII", data, offset)
            name = data[offset + 16:offset + 16 + length].rstrip(b"\0").decode()
            offset += 16 + length
            yield mask, name


def child_pids(group, marker):
    """The processes of the run's own group that are the tests' other program, not Wine's server."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.getpgid(int(entry)) != group:
                continue
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                if marker.encode() in cmdline.read():
                    pids.append(int(entry))
        except OSError:
            continue
    return pids


def signal_child(pids, sig):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass


def holders_of_secret(folder):
    """Files but the target that hold the password, and the target where it holds anything but the line."""
    found = []
    for name in os.listdir(folder):
        if name == "MyPassword.txt":
            with open(os.path.join(folder, name), "rb") as file:
                if file.read() != (SECRET + "\r\n").encode():
                    found.append(name)
            continue
        with open(os.path.join(folder, name), "rb") as file:
            if SECRET.encode() in file.read():
                found.append(name)
    return found


def main():
    state, child, mode = sys.argv[1:4]
    env = dict(os.environ, WINEPREFIX=os.path.join(state, "prefix"), WINEDEBUG="-all")
    with open(os.path.join(state, "display")) as display:
        env["DISPLAY"] = display.read().strip()
    drive_c = os.path.join(state, "prefix", "drive_c")
    # The signal reaches the program a moment after the event; where the save was quicker, it is
    # tried again, and only a race missed every time fails.
    for _ in range(10):
        folder = tempfile.mkdtemp(prefix="tamberly-interrupted-", dir=drive_c)
        try:
            outcome = (replace_shown if mode == "folder" else run)(folder, child, mode, env)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        if outcome is not None:
            return outcome
    print(f"FAILED: the race was missed every time: each save ended before it could be stopped ({mode})")
    return 1


def replace_shown(folder, child, mode, env):
    shown = os.path.join(folder, "shown")
    os.mkdir(shown)
    windows_shown = "C:\\" + os.path.basename(folder) + "\\shown"
    program = subprocess.Popen(["wine", child, "list-save", windows_shown, "MyPassword.txt", SECRET], env=env,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    listed = program.stdout.readline().decode().strip()
    moved = os.path.join(folder, "moved")
    os.rename(shown, moved)
    os.mkdir(shown)
    output = program.communicate(b"\n", timeout=60)[0].decode().strip()
    inside = {name: sorted(os.listdir(os.path.join(folder, name))) for name in ("shown", "moved")}
    if listed != "listed" or output != "FolderReplaced" or inside != {"shown": [], "moved": []}:
        print(f"FAILED: shown folder replaced: {listed!r}, said {output!r}, the folders hold {inside}")
        return 1
    print("PASSED: the shown folder, renamed and replaced, took no file, nor did the one in its place")
    return 0


def run(folder, child, mode, env):
    target = os.path.join(folder, "MyPassword.txt")
    windows_target = "C:\\" + os.path.basename(folder) + "\\MyPassword.txt"
    if mode == "swap-replace":
        with open(target, "xb") as old:
            old.write(OLD)
    fd = watch(folder)
    program = subprocess.Popen(["wine", child, "save", windows_target, SECRET], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    group = program.pid
    pids = []
    temporary = None
    done = None
    deadline = time.monotonic() + 60
    for mask, name in events(fd, 60):
        if time.monotonic() > deadline:
            break
        if not pids:
            pids = child_pids(group, "platform_child_win")
        if mask & IN_CREATE and name.startswith(".tamberly-") and temporary is None:
            temporary = name
            if mode == "kill-at-create":
                signal_child(pids, signal.SIGKILL)
                done = "killed"
                break
            if mode == "plant":
                signal_child(pids, signal.SIGSTOP)
                try:
                    with open(target, "xb") as planted:
                        planted.write(PLANTED)
                    done = "planted"
                except FileExistsError:
                    done = "missed"
                signal_child(pids, signal.SIGCONT)
                break
        if mask & IN_MOVED_TO and name == "MyPassword.txt" and mode in ("swap", "swap-replace"):
            signal_child(pids, signal.SIGSTOP)
            os.rename(target, os.path.join(folder, "moved.txt"))
            with open(target, "xb") as planted:
                planted.write(PLANTED)
            signal_child(pids, signal.SIGCONT)
            done = "swapped"
            break
        if mask & IN_MODIFY and name == temporary and mode == "kill-after-write":
            signal_child(pids, signal.SIGKILL)
            done = "killed"
            break
    output = program.communicate(timeout=60)[0].decode().strip()
    os.close(fd)
    if done is None or done == "missed" or (done == "killed" and output) or (done == "swapped" and output == "written"):
        print(f"missed: the save ended ({output!r}) before it could be stopped; again")
        return None
    if done == "planted":
        names = sorted(os.listdir(folder))
        with open(target, "rb") as file:
            content = file.read()
        if output != "NameTaken" or content != PLANTED or names != ["MyPassword.txt"]:
            print(f"FAILED: planted name: said {output!r}, target holds {content!r}, folder holds {names}")
            return 1
        print("PASSED: the planted name was kept and the save refused")
        return 0
    if done == "swapped":
        with open(target, "rb") as file:
            content = file.read()
        # The file written, moved away with the target's name, is emptied; Wine's server removes a
        # file marked for deletion by the name it knows, so under Wine the emptied file may stay.
        left = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)
                if name != "MyPassword.txt"}
        if output != "SavedFileReplaced" or content != PLANTED or any(SECRET.encode() in c for c in left.values()):
            print(f"FAILED: swapped target: said {output!r}, target holds {content!r}, also left {left}")
            return 1
        print(f"PASSED: the swapped target was found out, left: {left}")
        return 0
    # Wine's server closes a killed program's handles, and with them the marked file, a moment later.
    for _ in range(50):
        if not holders_of_secret(folder):
            break
        time.sleep(0.1)
    left = holders_of_secret(folder)
    if left:
        print(f"FAILED: after the kill ({mode}) these files hold the password: {left}")
        return 1
    print(f"PASSED: killed ({mode}), nothing holds the password: {sorted(os.listdir(folder))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
