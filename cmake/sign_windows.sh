#!/bin/sh
# Signs one Windows executable in place with Authenticode (SHA-256):
#   sign_windows.sh OSSLSIGNCODE CERTIFICATE KEY TIMESTAMP_URL FILE
# TIMESTAMP_URL is "none" for signatures without a time stamp. The key's pass phrase, if it has one, comes from TAMBERLY_SIGN_PASSWORD
# at the time of signing only, through a file only this user can read.
set -eu
osslsigncode=$1 certificate=$2 key=$3 timestamp=$4 file=$5
set -- -certs "$certificate" -key "$key" -h sha256 -n Tamberly
if [ "$timestamp" != none ]; then
    set -- "$@" -ts "$timestamp"
fi
umask 077
if [ -n "${TAMBERLY_SIGN_PASSWORD:-}" ]; then
    pass=$(mktemp)
    trap 'rm -f "$pass"' EXIT
    printf '%s' "$TAMBERLY_SIGN_PASSWORD" >"$pass"
    set -- "$@" -readpass "$pass"
fi
rm -f "$file.signed"
"$osslsigncode" sign "$@" -in "$file" -out "$file.signed" >/dev/null
mv "$file.signed" "$file"
