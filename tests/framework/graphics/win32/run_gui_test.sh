#!/bin/sh
# Runs one Windows test program that opens windows, through Wine on the
# display in DISPLAY:
#   run_gui_test.sh <Wine prefix> <wineserver> <log file> <emulator and program...>
# Wine's desktop takes the display of the program that starts its server, so
# a server that tests without a display left behind is ended first. Wine's
# desktop and services, started by the program's first window, may outlive it
# holding inherited pipes open: the program writes to a file, shown when it
# ends.
set -u
prefix=$1 wineserver=$2 log=$3
shift 3
WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
WINEPREFIX="$prefix" "$wineserver" -w
"$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
exit $status
