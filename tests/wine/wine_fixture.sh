#!/usr/bin/env bash
# The Windows tests' surroundings for one CTest run: an X server with a window manager (without one
# every window close under Wine waits two seconds) and a fresh Wine prefix whose server stays up
# until the run ends, so each test starts in well under a second.
#
#   wine_fixture.sh start STATE_DIR    prefix in STATE_DIR/prefix, the display in STATE_DIR/display
#   wine_fixture.sh stop STATE_DIR
set -euo pipefail
action=$1
state=$2
export WINEPREFIX="$state/prefix" WINEDEBUG=-all

stop_recorded() {
    local name pid
    for name in openbox xvfb; do
        if [ -f "$state/$name.pid" ]; then
            pid=$(cat "$state/$name.pid")
            kill "$pid" 2>/dev/null || true
            rm -f "$state/$name.pid"
        fi
    done
}

stop() {
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    stop_recorded
}

# The displays to try in turn, as scripts/xvfb.py takes them from TAMBERLY_TEST_DISPLAY: a number N
# (N and the 31 after it) or a range N-M; nothing when it is not set, for the X server to pick.
test_displays() {
    local setting=${TAMBERLY_TEST_DISPLAY:-}
    setting=${setting#:}
    [ -n "$setting" ] || return 0
    if [[ ! $setting =~ ^([0-9]+)(-([0-9]+))?$ ]]; then
        echo "TAMBERLY_TEST_DISPLAY is a display number or a range N-M, not '$setting'" >&2
        return 1
    fi
    seq "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]:-$((BASH_REMATCH[1] + 31))}"
}

# Starts Xvfb on the display given (none: one it picks) and waits for it to report it; fails when the
# server ends first, as it does on a display in use.
start_xvfb() {
    rm -f "$state/display.fd"
    Xvfb ${1:+":$1"} -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/display.fd" >/dev/null 2>&1 &
    local pid=$! tries=0
    until [ -s "$state/display.fd" ]; do
        kill -0 "$pid" 2>/dev/null || return 1
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ]; then
            kill "$pid" 2>/dev/null || true
            return 1
        fi
        sleep 0.1
    done
    echo "$pid" >"$state/xvfb.pid"
}

start() {
    local started displays display
    started=$(date +%s%N)
    stop
    rm -rf "$WINEPREFIX" "$state/display"
    mkdir -p "$state"
    displays=$(test_displays)
    if [ -z "$displays" ]; then
        start_xvfb "" || rm -f "$state/display.fd"
    else
        for display in $displays; do
            start_xvfb "$display" && break
            rm -f "$state/display.fd"
        done
    fi
    if [ ! -s "$state/display.fd" ]; then
        echo "Xvfb did not report a display${displays:+ (TAMBERLY_TEST_DISPLAY=$TAMBERLY_TEST_DISPLAY)}" >&2
        stop
        exit 1
    fi
    echo ":$(tr -d '\n' <"$state/display.fd")" >"$state/display"
    rm -f "$state/display.fd"
    export DISPLAY
    DISPLAY=$(cat "$state/display")
    openbox >/dev/null 2>&1 &
    echo $! >"$state/openbox.pid"
    mkdir -p "$WINEPREFIX"
    # Started first and persistent, so it stays after wineboot until stop ends it.
    wineserver -p >/dev/null 2>&1
    wineboot -i >/dev/null 2>&1
    local elapsed=$((($(date +%s%N) - started) / 1000000))
    echo "Wine prefix ready on display $DISPLAY in $((elapsed / 1000)).$(printf %03d $((elapsed % 1000))) s"
}

case "$action" in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
