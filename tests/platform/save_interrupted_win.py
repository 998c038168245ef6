#!/usr/bin/env python3
"""The Windows writer held at the very moment its temporary file is made, or its write done, or the
target renamed into place: killed there it leaves nothing with the password; a name planted while it
is held is never replaced; a file swapped in at the target the moment the new one took its name, or
took an old file's place, is found out, and the file written keeps nothing of the password. And the folder the list shows, renamed
from the Linux side (which Wine cannot refuse) and replaced by another, takes no file, nor does the one
put in its place.

Under Wine the program's files are made and renamed by the prefix's server process, so that process,
held with ptrace right after the system call that makes the temporary file or renames it into place,
keeps the program waiting for its answer: what is done then is done between two of the writer's
steps, however loaded the machine. Its write the program makes itself, so for the kill after it the
program's own threads are held right after that write.

    save_interrupted_win.py WINE_STATE CHILD_EXE kill-at-create|kill-after-write|plant|swap|swap-replace|folder

Exits 77 (skipped) where this user may not trace Wine's server.
"""
import ctypes
import errno
import os
import signal
import struct
import subprocess
import sys
import tempfile
import shutil
import time

SECRET = "Dlya vsego:Zq7secretRerere"
OLD = b"the old line\r\n"
PLANTED = b"another user's file\r\n"
SKIPPED = 77

PTRACE_SYSCALL, PTRACE_DETACH = 24, 17
PTRACE_GETEVENTMSG, PTRACE_SEIZE, PTRACE_INTERRUPT, PTRACE_GET_SYSCALL_INFO = 0x4201, 0x4206, 0x4207, 0x420E
PTRACE_O_TRACESYSGOOD, PTRACE_O_TRACECLONE = 0x1, 0x8
PTRACE_EVENT_CLONE, PTRACE_EVENT_STOP = 3, 128
SYSCALL_ENTRY, SYSCALL_EXIT = 1, 2
WALL = 0x40000000
AT_FDCWD = -100
O_CREAT = 0o100
# x86_64 system call numbers.
OPENAT, RENAME, RENAMEAT, RENAMEAT2 = 257, 82, 264, 316
WRITES = {1, 18, 20, 296, 328}  # write, pwrite64, writev, pwritev, pwritev2

libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]
libc.ptrace.restype = ctypes.c_long


def ptrace(request, tid, addr=0, data=0):
    result = libc.ptrace(request, tid, addr, data)
    if result == -1:
        code = ctypes.get_errno()
        raise OSError(code, f"ptrace {request:#x} on {tid}: {os.strerror(code)}")
    return result


def group_of(tid):
    try:
        with open(f"/proc/{tid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("Tgid:"))
    except (OSError, StopIteration):
        return 0


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class Tracer:
    """Threads held at each system call's entry and exit, one stop at a time."""

    def __init__(self):
        self.tasks = {}  # thread -> (number, arguments) of the call it is in

    def seize(self, tid):
        ptrace(PTRACE_SEIZE, tid, 0, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE)
        ptrace(PTRACE_INTERRUPT, tid)
        self.tasks[tid] = None

    def detach(self, tids):
        """Lets the threads go; one not held is stopped first, for only a held thread can be let go. A
        killed process's threads are reaped, its first thread last: that one is not reported while
        the others wait to be."""
        for tid in sorted(tids, key=lambda tid: group_of(tid) == tid):
            self.tasks.pop(tid, None)
            sig = 0
            while True:
                try:
                    ptrace(PTRACE_DETACH, tid, 0, sig)
                    break
                except OSError as error:
                    if error.errno != errno.ESRCH:
                        raise
                try:
                    ptrace(PTRACE_INTERRUPT, tid)
                except OSError:
                    pass
                try:
                    status = os.waitpid(tid, WALL)[1]
                except ChildProcessError:
                    break
                if not os.WIFSTOPPED(status):
                    break
                stopped = os.WSTOPSIG(status)
                # A signal on its way to the thread goes on with it.
                sig = stopped if status >> 16 == 0 and stopped != signal.SIGTRAP | 0x80 else 0

    def release(self):
        self.detach(self.tasks)

    def resume(self, tid, sig=0):
        try:
            ptrace(PTRACE_SYSCALL, tid, 0, sig)
        except OSError as error:
            if error.errno != errno.ESRCH:
                raise
            self.tasks.pop(tid, None)

    def call(self, deadline, running):
        """The next system call stop as (thread, entry or exit, number, arguments or result); None once
        running() is false with no stop waiting, or at the deadline. The thread stays held."""
        while True:
            for tid in list(self.tasks):
                try:
                    pid, status = os.waitpid(tid, WALL | os.WNOHANG)
                except ChildProcessError:
                    self.tasks.pop(tid, None)
                    continue
                if pid == 0:
                    continue
                if not os.WIFSTOPPED(status):
                    self.tasks.pop(tid, None)
                    continue
                sig, event = os.WSTOPSIG(status), status >> 16
                if sig == signal.SIGTRAP | 0x80:
                    stop = self.syscall(tid)
                    if stop:
                        return stop
                    self.resume(tid)
                elif event == PTRACE_EVENT_CLONE:
                    new = ctypes.c_ulong()
                    ptrace(PTRACE_GETEVENTMSG, tid, 0, ctypes.addressof(new))
                    self.tasks[new.value] = None
                    self.resume(tid)
                elif event == PTRACE_EVENT_STOP:
                    self.resume(tid)
                else:
                    self.resume(tid, sig)
            if not self.tasks or not running() or time.monotonic() > deadline:
                return None
            # Every stop of a traced thread sends this process SIGCHLD, held back until asked for.
            signal.sigtimedwait([signal.SIGCHLD], 0.05)

    def syscall(self, tid):
        info = ctypes.create_string_buffer(88)
        ptrace(PTRACE_GET_SYSCALL_INFO, tid, 88, ctypes.addressof(info))
        op = info.raw[0]
        if op == SYSCALL_ENTRY:
            number, *arguments = struct.unpack_from("7Q", info.raw, 24)
            self.tasks[tid] = (number, arguments)
            return tid, SYSCALL_ENTRY, number, arguments
        if op == SYSCALL_EXIT and self.tasks.get(tid):
            number, arguments = self.tasks[tid]
            self.tasks[tid] = None
            return tid, SYSCALL_EXIT, number, (arguments, struct.unpack_from("q", info.raw, 24)[0])
        return None


def text_at(pid, address):
    """The zero-ended string at address in the process's memory."""
    data = b""
    with open(f"/proc/{pid}/mem", "rb", buffering=0) as memory:
        while b"\0" not in data and len(data) < 8192:
            chunk = 4096 - (address + len(data)) % 4096
            memory.seek(address + len(data))
            data += memory.read(chunk)
    return os.fsdecode(data.split(b"\0", 1)[0])


def resolve(pid, folder_fd, path):
    """A path as the process named it, made whole; its folder's links followed."""
    if not path.startswith("/"):
        relative = ctypes.c_int(folder_fd).value == AT_FDCWD
        base = f"/proc/{pid}/cwd" if relative else f"/proc/{pid}/fd/{folder_fd}"
        path = os.path.join(os.readlink(base), path)
    return os.path.join(os.path.realpath(os.path.dirname(path)), os.path.basename(path))


def wine_server(prefix):
    """Wine's server process for the prefix, and whether a server could not be looked at."""
    denied = False
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as comm:
                if not comm.read().startswith("wineserver"):
                    continue
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if f"WINEPREFIX={prefix}".encode() in environ.read().split(b"\0"):
                    return int(entry), False
        except PermissionError:
            denied = True
        except OSError:
            continue
    return None, denied


def tracer_of(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("TracerPid:"):
                return int(line.split()[1])
    return 0


def holders_of_secret(folder):
    """Files but the target that hold the password, and the target where it holds anything but the line."""
    found = []
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as file:
            content = file.read()
        if name == "MyPassword.txt":
            if content != (SECRET + "\r\n").encode():
                found.append(name)
        elif SECRET.encode() in content:
            found.append(name)
    return found


def threads_of(pid):
    try:
        return [int(tid) for tid in os.listdir(f"/proc/{pid}/task")]
    except OSError:
        return []


def hold_server(tracer, server):
    """Every thread of Wine's server traced; SKIPPED where this user may not, else None."""
    deadline = time.monotonic() + 120
    while True:
        try:
            for tid in threads_of(server):
                tracer.seize(tid)
            return None
        except OSError as error:
            # Another run's tracer holds it for a moment; where nothing does, tracing is not allowed.
            if error.errno != errno.EPERM or time.monotonic() > deadline:
                raise
            tracer.release()
            if tracer_of(server) == 0:
                return f"SKIPPED: this user may not trace Wine's server ({error})"
            time.sleep(0.2)


def in_folder(path, folder, prefix):
    return os.path.dirname(path) == folder and os.path.basename(path).startswith(prefix)


def run(folder, child, mode, env, server):
    folder = os.path.realpath(folder)
    target = os.path.join(folder, "MyPassword.txt")
    windows_target = "C:\\" + os.path.basename(folder) + "\\MyPassword.txt"
    if mode == "swap-replace":
        with open(target, "xb") as old:
            old.write(OLD)
    tracer = Tracer()
    skipped = hold_server(tracer, server)
    if skipped:
        print(skipped)
        return SKIPPED
    servers = set(tracer.tasks)
    # Started while the server is held, so nothing of the save can pass before the trace looks.
    program = subprocess.Popen(["wine", child, "save", windows_target, SECRET], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGCHLD})
    done = None
    try:
        deadline = time.monotonic() + 120
        while done is None:
            stop = tracer.call(deadline, lambda: alive(program.pid))
            if stop is None:
                break
            tid, kind, number, data = stop
            if kind == SYSCALL_EXIT:
                done = act(tracer, tid, number, data, mode, folder, program.pid, servers)
            if done is None:
                tracer.resume(tid)
    finally:
        tracer.release()
        signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGCHLD})
    output = program.communicate(timeout=60)[0].decode().strip()
    return judge(folder, target, mode, done, output)


def act(tracer, tid, number, data, mode, folder, program, servers):
    """What is done at a finished system call: a name for it once the row's moment has come."""
    arguments, result = data
    if tid in servers and number == OPENAT and arguments[2] & O_CREAT and result >= 0:
        if not in_folder(resolve(tid, arguments[0], text_at(tid, arguments[1])), folder, ".tamberly-"):
            return None
        if mode == "kill-at-create":
            os.kill(program, signal.SIGKILL)
            return "killed"
        if mode == "plant":
            with open(os.path.join(folder, "MyPassword.txt"), "xb") as planted:
                planted.write(PLANTED)
            return "planted"
        if mode == "kill-after-write":
            # The write is the program's own: its threads are held from here on, the server let go.
            for thread in threads_of(program):
                tracer.seize(thread)
            tracer.detach(servers)
        return None
    if tid in servers and number in (RENAME, RENAMEAT, RENAMEAT2) and result == 0:
        old, new = (arguments[0], arguments[1]) if number == RENAME else (arguments[1], arguments[3])
        fds = (AT_FDCWD, AT_FDCWD) if number == RENAME else (arguments[0], arguments[2])
        swapping = mode in ("swap", "swap-replace")
        if not swapping or not in_folder(resolve(tid, fds[0], text_at(tid, old)), folder, ".tamberly-"):
            return None
        if resolve(tid, fds[1], text_at(tid, new)) != os.path.join(folder, "MyPassword.txt"):
            return None
        target = os.path.join(folder, "MyPassword.txt")
        os.rename(target, os.path.join(folder, "moved.txt"))
        with open(target, "xb") as planted:
            planted.write(PLANTED)
        return "swapped"
    if tid not in servers and number in WRITES and result > 0 and mode == "kill-after-write":
        try:
            written = os.readlink(f"/proc/{tid}/fd/{arguments[0]}")
        except OSError:
            return None
        if in_folder(written, folder, ".tamberly-"):
            os.kill(program, signal.SIGKILL)
            return "killed"
    return None


def judge(folder, target, mode, done, output):
    if done is None or (done == "killed" and output):
        print(f"FAILED: the save ended ({output!r}) before its moment for {mode} came")
        return 1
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
        leaked = any(SECRET.encode() in c for c in left.values())
        if output != "SavedFileReplaced" or content != PLANTED or leaked:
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


def main():
    state, child, mode = sys.argv[1:4]
    prefix = os.path.join(state, "prefix")
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    with open(os.path.join(state, "display")) as display:
        env["DISPLAY"] = display.read().strip()
    folder = tempfile.mkdtemp(prefix="tamberly-interrupted-", dir=os.path.join(prefix, "drive_c"))
    try:
        if mode == "folder":
            return replace_shown(folder, child, mode, env)
        server, denied = wine_server(prefix)
        if server is None and denied:
            print("SKIPPED: this user may not look into Wine's server")
            return SKIPPED
        if server is None:
            print(f"FAILED: no Wine server runs for {prefix}")
            return 1
        return run(folder, child, mode, env, server)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
