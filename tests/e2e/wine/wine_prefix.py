#!/usr/bin/env python3
"""Wine prefixes for the end-to-end tests of the Windows program.

    wine_prefix.py template DIR

makes DIR/prefix, a booted Wine prefix, and DIR/locale, the ru_RU.UTF-8 locale compiled for LOCPATH.
Each scenario runs in a copy of that prefix: copying takes a fraction of a second, booting a prefix
several seconds.
"""

import os
import shutil
import subprocess
import sys
import time

# The Windows user the program names in its caption; Cyrillic, so the caption shows that the name
# passes through the Russian ANSI code page unchanged.
USER_NAME = "Тестер"
LOCALE = "ru_RU.UTF-8"
BOOT_TIMEOUT = 240


def prefix_of(template):
    return os.path.join(template, "prefix")


def locale_of(template):
    return os.path.join(template, "locale")


def wine_env(prefix, template, home, extra=None):
    """The environment of every Wine process of a scenario: its own prefix and home, the Russian
    locale (so the ANSI code page is 1251) and no debug output."""
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "USER": USER_NAME,
        "LOGNAME": USER_NAME,
        "LANG": LOCALE,
        "LOCPATH": locale_of(template),
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        # Without these wineboot offers to install Mono and Gecko, which the program does not use.
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
    }
    env.update(extra or {})
    return env


def end_wineserver(env):
    """Ends the prefix's wineserver and every Wine process of that prefix, and waits for them."""
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=60)
    subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=60)


def run_wine(env, args, timeout=120, wait_server=True):
    """Runs a Wine command to its end, and with WAIT_SERVER until its wineserver has ended too;
    when it fails, the prefix's processes end with it."""
    try:
        subprocess.run(args, env=env, stdin=subprocess.DEVNULL, check=True, timeout=timeout,
                       capture_output=True)
        if wait_server:
            subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=timeout)
    except BaseException:
        end_wineserver(env)
        raise


def make_template(template):
    shutil.rmtree(template, ignore_errors=True)
    home = os.path.join(template, "home")
    os.makedirs(home)
    os.makedirs(locale_of(template))
    started = time.monotonic()
    subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", os.path.join(locale_of(template), LOCALE)],
                   check=True, timeout=120)
    compiled = time.monotonic()
    env = wine_env(prefix_of(template), template, home)
    run_wine(env, ["wineboot", "-i"], timeout=BOOT_TIMEOUT, wait_server=False)
    # A crash must fail the scenario at once, not wait behind the debugger's dialog.
    run_wine(env, ["wine", "reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog",
                   "/t", "REG_DWORD", "/d", "0", "/f"])
    booted = time.monotonic()
    print(f"locale compiled in {compiled - started:.2f} s; wineboot -i and wineserver -w took "
          f"{booted - compiled:.2f} s")


def copy_prefix(template, destination):
    """Copies the template's prefix to DESTINATION; returns the seconds it took."""
    started = time.monotonic()
    subprocess.run(["cp", "-a", prefix_of(template), destination], check=True, timeout=300)
    return time.monotonic() - started


def map_drive(prefix, letter, target):
    """Maps drive LETTER ("d") to the Unix folder TARGET, which need not exist."""
    link = os.path.join(prefix, "dosdevices", letter.lower() + ":")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(target, link)


def mark_cdrom(env, letter):
    """Makes Wine report drive LETTER as a CD-ROM drive. The wineserver stays up for the program,
    which then starts sooner; the scenario ends it."""
    run_wine(env, ["wine", "reg", "add", r"HKLM\Software\Wine\Drives", "/v", letter.lower() + ":",
                   "/d", "cdrom", "/f"], wait_server=False)


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "template":
        print(__doc__, file=sys.stderr)
        return 2
    make_template(sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
