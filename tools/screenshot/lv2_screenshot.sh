#!/usr/bin/env bash
# Builds the LV2 bundle, opens its editor in a real LV2 host (jalv.gtk3 on a
# JACK server with the dummy driver, under a virtual X server) and writes
# jalv's window to docs/editor-lv2.png. Everything it starts it stops again.
#   tools/screenshot/lv2_screenshot.sh [build folder] [output.png]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(realpath -m "${1:-$root/build/screenshot}")"
out="$(realpath -m "${2:-$root/docs/editor-lv2.png}")"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNOK_TESTS=OFF -DVARNOK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target VARNOK_lv2 VARNOK_lv2_ui varnok_capture_window >/dev/null
mkdir -p "$(dirname "$out")"

work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=":$((100 + RANDOM % 400))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display" JACK_DEFAULT_SERVER="varnok-shot-$$" LV2_PATH="$build/lv2:/usr/lib/lv2"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jack.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 >/dev/null
jalv.gtk3 -c boost=8 -c frequency=2 -c output=-4 https://www.quillmarsh.com/plugins/VARNOK \
  >"$work/jalv.log" 2>&1 </dev/null &
pids+=($!)
"$build/tools/screenshot/varnok_capture_window" VARNOK "$out" 30
echo "lv2_screenshot: wrote $out"
