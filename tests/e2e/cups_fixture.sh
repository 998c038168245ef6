#!/usr/bin/env bash
# A private CUPS scheduler for the print tests, with a cups-pdf queue as its default printer.
# It lives in DIR (its own configuration, spool and socket), so the machine's own scheduler and
# queues are never touched; it keeps every job's document so the tests can read what was printed.
# cups-pdf reads its settings from /etc/cups only, so the queue's own settings file is put there
# under a name of its own and removed again at stop.
#   cups_fixture.sh start DIR   starts it (or marks DIR unavailable when it cannot run)
#   cups_fixture.sh stop DIR    stops the scheduler this fixture started, by its id
set -euo pipefail
action=$1
dir=$2
socket="$dir/run/cups.sock"
# The queue's device URI names the cups-pdf settings file: one name per fixture folder, so that
# fixtures of other build folders running at the same time keep their own settings.
cups_pdf_name=tamberly-e2e-$(printf '%s' "$(realpath -m "$dir")" | cksum | cut -d' ' -f1)
cups_pdf_conf=/etc/cups/cups-pdf-$cups_pdf_name.conf

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo -n)
fi

wait_for() {
    local tries=200
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

stop_started() {
    if [ -f "$dir/cupsd.pid" ]; then
        local pid
        pid=$(cat "$dir/cupsd.pid")
        "${as_root[@]}" kill "$pid" 2>/dev/null || true
        wait_for sh -c "! ${as_root[*]} kill -0 $pid" || "${as_root[@]}" kill -9 "$pid" 2>/dev/null || true
        rm -f "$dir/cupsd.pid"
    fi
}

case "$action" in
start)
    # A scheduler left by an earlier start in this folder is ended first, never orphaned.
    stop_started
    rm -rf "$dir"
    mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,run,pdf,pdf-spool}
    # cups-pdf refuses to run unless the scheduler runs as root.
    if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
        echo "no root and no sudo: the print tests will be skipped" | tee "$dir/unavailable"
        exit 0
    fi
    if [ ! -x /usr/sbin/cupsd ] || [ ! -e /usr/lib/cups/backend/cups-pdf ]; then
        echo "cupsd or cups-pdf is not installed" | tee "$dir/unavailable"
        exit 0
    fi
    chmod 1777 "$dir/pdf" "$dir/pdf-spool"
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobFiles Yes
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
SystemGroup root
CONF
    # Label 2 gives every job a file of its own, even with the same title.
    "${as_root[@]}" tee "$cups_pdf_conf" >/dev/null <<CONF
Label 2
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/pdf-spool
Log $dir/log
CONF
    "${as_root[@]}" /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    # lpstat -r exits 0 either way; only its words tell.
    if ! wait_for sh -c "lpstat -h '$socket' -r | grep -q 'scheduler is running'"; then
        echo "the private cupsd did not start:" >&2
        cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
        exit 1
    fi
    lpadmin -h "$socket" -p TamberlyPDF -E -v cups-pdf:/$cups_pdf_name -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
    lpadmin -h "$socket" -d TamberlyPDF
    lpstat -h "$socket" -d
    ;;
stop)
    stop_started
    if [ -f "$cups_pdf_conf" ]; then
        "${as_root[@]}" rm -f "$cups_pdf_conf"
    fi
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
