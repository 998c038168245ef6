#!/usr/bin/env python3
"""What a user can check of a Windows release.

    release_checks.py reproducible SOURCE_DIR WORKDIR TOOLCHAIN
    release_checks.py archive SOURCE_DIR WORKDIR
    release_checks.py signed BUILD_DIR WORKDIR

reproducible: two Release builds of SOURCE_DIR's files, copied into two folders and built there one
after the other, give the same tamberly.exe, installer and zip byte for byte, with no time stamp in the
program's header, and SHA256SUMS that sha256sum -c accepts.
archive: the same from the tree a source archive of SOURCE_DIR holds (git archive of what the next
commit would hold), built where no git can be run: the packages are dated by the fixed release date;
a tree unpacked inside another checkout is not dated by that checkout's commit. A SOURCE_DIR that is
no checkout, or a machine without git, is such a tree already and is checked as it is.
signed: the packages of BUILD_DIR made with a throwaway self-signed certificate carry signatures that
hold for the installer, the program in the zip and, once installed under Wine, the program and the
uninstaller; a changed byte breaks them. WORKDIR/template is the end-to-end tests' prefix.
"""

import glob
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import time
import traceback
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "e2e")
sys.path[:0] = [HERE, E2E, os.path.join(E2E, "wine")]
import e2e  # noqa: E402
import wine_prefix  # noqa: E402
import windows_packages  # noqa: E402
from e2e import check  # noqa: E402
from wine_session import WineSession  # noqa: E402

PACKAGE = "tamberly-*-win64"
# The date of packages built from files alone, without SOURCE_DATE_EPOCH or a checkout to ask.
FIXED_RELEASE_DATE = 315532800  # 1980-01-01 00:00 UTC


def run(args, **kwargs):
    return subprocess.run(args, check=True, stdin=subprocess.DEVNULL, capture_output=True, timeout=1200,
                          **kwargs)


def package_files(folder):
    """The installer and the zip in FOLDER, by file name."""
    found = {os.path.basename(path): path for path in glob.glob(os.path.join(folder, PACKAGE + ".*"))}
    kinds = sorted(name.rsplit(".", 1)[1] for name in found)
    check(kinds == ["exe", "zip"], f"packages made: {sorted(found)}")
    return found


def pe_time_stamp(data):
    """The TimeDateStamp of a PE file's COFF header."""
    header = int.from_bytes(data[0x3C:0x40], "little")
    check(data[header:header + 4] == b"PE\0\0", "not a PE file")
    return int.from_bytes(data[header + 8:header + 12], "little")


def checkout(source):
    """True when SOURCE is the top of a git checkout and git is there to ask."""
    if not shutil.which("git"):
        return False
    top = subprocess.run(["git", "-C", source, "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                         stdin=subprocess.DEVNULL)
    return top.returncode == 0 and os.path.realpath(top.stdout.strip()) == os.path.realpath(source)


def source_files(source):
    """The files of SOURCE a build reads: a checkout's tracked and new files; else every file but the
    build folders' (those that hold a CMakeCache.txt) and Python's caches."""
    if checkout(source):
        listed = run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"]).stdout
        return [name for name in listed.decode().split("\0") if name and os.path.isfile(os.path.join(source, name))]
    files = []
    for root, folders, names in os.walk(source):
        folders[:] = sorted(folder for folder in folders if folder not in (".git", "__pycache__")
                            and not os.path.exists(os.path.join(root, folder, "CMakeCache.txt")))
        files += [os.path.relpath(os.path.join(root, name), source) for name in names]
    return files


def release_date(source):
    """The date the packages of SOURCE carry: SOURCE_DATE_EPOCH, else the last commit's, else the fixed
    release date."""
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    if checkout(source):
        return int(run(["git", "-C", source, "log", "-1", "--format=%ct"]).stdout)
    return FIXED_RELEASE_DATE


def configure(source, build, toolchain, env):
    run(["cmake", "-S", source, "-B", build, "-G", "Ninja", f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
         "-DCMAKE_BUILD_TYPE=Release", "-DTAMBERLY_BUILD_TESTS=OFF"], env=env)


def configured_date(build):
    """The date the configured build will give its packages."""
    with open(os.path.join(build, "CPackConfig.cmake")) as config:
        found = re.search(r'set\(CPACK_TAMBERLY_SOURCE_DATE_EPOCH "(\d+)"\)', config.read())
    check(found, "CPackConfig.cmake names no release date")
    return int(found.group(1))


def build_release(source, folder, toolchain, env):
    """Copies the files of SOURCE into FOLDER/src, builds the program there and packs it."""
    for name in source_files(source):
        target = os.path.join(folder, "src", name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(source, name), target)
    build = os.path.join(folder, "build")
    configure(os.path.join(folder, "src"), build, toolchain, env)
    run(["cmake", "--build", build, "--target", "tamberly"], env=env)
    run(["cpack", "-G", "NSIS;ZIP"], cwd=build, env=env)
    return build


def scenario_reproducible(source, workdir, toolchain, env=None):
    """ENV, when given, is the builds' whole environment, and the packages are dated by the fixed
    release date; else they are given the release date of SOURCE."""
    shutil.rmtree(workdir, ignore_errors=True)
    if env is None:
        epoch = release_date(source)
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
    else:
        epoch = FIXED_RELEASE_DATE
    builds = []
    for name in ("first", "second"):
        builds.append(build_release(source, os.path.join(workdir, name), toolchain, env))
        # The second build starts at another second, so no time stamp can agree by chance.
        time.sleep(1.1)
    made = [dict(package_files(build), SHA256SUMS=os.path.join(build, "SHA256SUMS"),
                 **{"tamberly.exe": os.path.join(build, "frontends", "win32", "tamberly.exe")})
            for build in builds]
    for name in made[0]:
        with open(made[0][name], "rb") as first, open(made[1][name], "rb") as second:
            check(first.read() == second.read(), f"the two builds' {name} differ")
    with open(made[0]["tamberly.exe"], "rb") as exe:
        check(pe_time_stamp(exe.read()) == 0, "the program's header holds a time stamp")
    zip_path = next(path for name, path in made[0].items() if name.endswith(".zip"))
    with zipfile.ZipFile(zip_path) as archive:
        packed = next(name for name in archive.namelist() if name.endswith("tamberly.exe"))
        check(pe_time_stamp(archive.read(packed)) == 0, "the zipped program's header holds a time stamp")
        dates = {info.date_time for info in archive.infolist()}
        # A zip keeps the time in steps of two seconds.
        commit = time.gmtime(epoch - epoch % 2)[:6]
        check(dates == {commit}, f"zip entries dated {dates}, not {commit}, the release date")
    run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=builds[0])


def without_git(folder):
    """A PATH of links to every program on this one's but git, made in FOLDER."""
    os.makedirs(folder)
    for directory in os.environ.get("PATH", "/usr/bin:/bin").split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for entry in os.scandir(directory):
            link = os.path.join(folder, entry.name)
            if entry.name == "git" or entry.name.startswith("git-") or os.path.lexists(link):
                continue
            if os.access(entry.path, os.X_OK) and not entry.is_dir():
                os.symlink(entry.path, link)
    return folder


def scenario_archive(source, workdir):
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    tree = source
    if checkout(source):
        # What the next commit would hold, uncommitted changes of tracked files among it.
        who = {f"GIT_{role}_{part}": value for role in ("AUTHOR", "COMMITTER")
               for part, value in (("NAME", "Tamberly test"), ("EMAIL", "test@invalid"))}
        revision = run(["git", "-C", source, "stash", "create"], env=dict(os.environ, **who)).stdout.decode().strip()
        revision = revision or "HEAD"
        tree = os.path.join(workdir, "tree")
        os.makedirs(tree)
        archive = run(["git", "-C", source, "archive", "--format=tar", revision]).stdout
        with tarfile.open(fileobj=io.BytesIO(archive)) as unpacked:
            unpacked.extractall(tree)
        check(not os.path.exists(os.path.join(tree, ".git")), "the archive holds a .git")
        # Inside this checkout, with git at hand: the checkout's commit is not the tree's date.
        env = {key: value for key, value in os.environ.items() if key != "SOURCE_DATE_EPOCH"}
        configure(tree, os.path.join(workdir, "configured"), os.path.join(tree, "cmake", "toolchain-mingw.cmake"), env)
        date = configured_date(os.path.join(workdir, "configured"))
        check(date == FIXED_RELEASE_DATE, f"the unpacked tree is dated {date}, not {FIXED_RELEASE_DATE}")
    env = {key: value for key, value in os.environ.items() if key != "SOURCE_DATE_EPOCH"}
    env["PATH"] = without_git(os.path.join(workdir, "path"))
    check(subprocess.run(["sh", "-c", "command -v git"], env=env, capture_output=True).returncode != 0,
          "git is still on the PATH")
    scenario_reproducible(tree, os.path.join(workdir, "builds"), os.path.join(tree, "cmake", "toolchain-mingw.cmake"),
                          env)


def verified(certificate, path):
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", certificate, "-in", path],
                            capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
    return result.returncode == 0


def check_signed(certificate, path, what):
    check(verified(certificate, path), f"{what}'s signature does not hold")
    broken = path + ".changed"
    with open(path, "rb") as original:
        data = bytearray(original.read())
    # A byte of the code, well past the headers and before the signature.
    data[len(data) // 3] ^= 0x01
    with open(broken, "wb") as changed:
        changed.write(data)
    try:
        check(not verified(certificate, broken), f"{what}'s signature still holds after a changed byte")
    finally:
        os.remove(broken)


def scenario_signed(build, workdir):
    folder = os.path.join(workdir, "signed")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    certificate, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
         "-days", "2", "-subj", "/CN=Tamberly test signing", "-addext", "extendedKeyUsage=codeSigning"])
    out = os.path.join(folder, "packages")
    run(["cpack", "-G", "NSIS;ZIP", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out,
         "-D", f"CPACK_TAMBERLY_SIGN_CERT={certificate}", "-D", f"CPACK_TAMBERLY_SIGN_KEY={key}"], cwd=build)
    packages = package_files(out)
    installer = next(path for name, path in packages.items() if name.endswith(".exe"))
    check_signed(certificate, installer, "the installer")
    with zipfile.ZipFile(next(path for name, path in packages.items() if name.endswith(".zip"))) as archive:
        packed = next(name for name in archive.namelist() if name.endswith("tamberly.exe"))
        archive.extract(packed, folder)
    check_signed(certificate, os.path.join(folder, packed), "the zipped program")

    template = os.path.join(workdir, "template")
    if not os.path.isdir(wine_prefix.prefix_of(template)):
        wine_prefix.make_template(template)

    def install(s):
        wine_prefix.run_wine(s.env, ["wine", installer, "/S"], wait_server=False)
        for windows_path, what in ((windows_packages.INSTALLED_EXE, "the installed program"),
                                   (windows_packages.UNINSTALLER, "the uninstaller")):
            check_signed(certificate, windows_packages.unix_path(s, windows_path), what)

    # The signed program starts like the unsigned one.
    session = WineSession(windows_packages.INSTALLED_EXE, workdir, template, prepare=install)
    try:
        windows_packages.check_main_window_and_end(session)
    finally:
        session.close()
    shutil.rmtree(session.root, ignore_errors=True)


def main():
    scenario = sys.argv[1] if len(sys.argv) > 1 else None
    try:
        if scenario == "reproducible" and len(sys.argv) == 5:
            scenario_reproducible(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), sys.argv[4])
        elif scenario == "archive" and len(sys.argv) == 4:
            scenario_archive(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
        elif scenario == "signed" and len(sys.argv) == 4:
            scenario_signed(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except e2e.Failure as failure:
        print(f"FAILED: {scenario}: {failure}")
        traceback.print_exc(limit=-3)
        return 1
    except subprocess.CalledProcessError as failure:
        print(f"FAILED: {scenario}: {' '.join(failure.cmd)}: {failure.stderr.decode(errors='replace')[-2000:]}")
        return 1
    print(f"PASSED: {scenario}")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
