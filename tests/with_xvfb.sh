#!/usr/bin/env bash
# Runs a command on a virtual X server of its own and ends the server after:
#   with_xvfb.sh "<Xvfb options>" command [arguments...]
# Xvfb picks a free display number itself and tells it once it accepts
# connections (-displayfd): `xvfb-run -a` guesses a free number from the
# lock files, so two of them started at the same moment (two tests, two test
# runs on one machine) can take the same one, and the second server fails.
# The command's exit code is this script's.
set -euo pipefail
options="$1"
shift
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_xvfb.XXXXXX")"
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
read -ra xvfb_options <<<"$options"
Xvfb -displayfd 3 "${xvfb_options[@]}" 3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
server=$!
# Blocks until the server writes its number, or ends without one.
display=""
read -r display <"$work/display" || true
if ! [[ "$display" =~ ^[0-9]+$ ]]; then
  cat "$work/xvfb.log" >&2
  echo "with_xvfb: Xvfb did not start" >&2
  exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
