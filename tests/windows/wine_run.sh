#!/usr/bin/env bash
# Runs a Windows program of the tests under Wine (the cross build's emulator,
# also used by the test scripts):
#   wine_run.sh <wine> <program.exe> [arguments...]
# On a busy machine Wine now and then ends a process it is starting before
# any of the program's code has run, with exit code 1 and no output (seen
# right after its server started its services). Every program the tests
# run links StartMarker.cpp, which creates the file VARNOK_STARTED_MARKER
# names as the program's runtime starts: a failure without that file is
# Wine's own, and the program is started again, at most twice, saying so. A
# program that ran is never started again: its exit code is this script's.
set -u
wine="$1"
shift
# Wine's menu builder runs whenever a server starts its session and writes
# menus and file types into $HOME.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_wine_run.XXXXXX")"
trap 'rm -rf "$work"' EXIT
status=0
for attempt in 1 2 3; do
  status=0
  # Wine's drive Z: is the Linux root.
  VARNOK_STARTED_MARKER="Z:$work/started" "$wine" "$@" || status=$?
  if [ "$status" -eq 0 ] || [ -e "$work/started" ]; then exit "$status"; fi
  if [ "$attempt" -lt 3 ]; then
    echo "wine_run: Wine ended $(basename "$1") (exit code $status) before the program's own code ran: starting it again" >&2
  fi
done
echo "wine_run: Wine did not get $(basename "$1") running in 3 attempts" >&2
exit "$status"
