#!/usr/bin/env bash
# Runs a Windows test program under Wine in the prefix and on the display the fixture made.
#   wine_run.sh STATE_DIR PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
state=$1
shift
export WINEPREFIX="$state/prefix" WINEDEBUG=-all
DISPLAY=$(cat "$state/display")
export DISPLAY
exec wine "$@"
