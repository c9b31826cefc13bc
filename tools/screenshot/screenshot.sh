#!/usr/bin/env bash
# Builds the plug-in and the screenshot tool, opens the editor in a window of
# a virtual X server and writes what the window shows to docs/editor.png, and
# the editor at a screen scale of 2 (as a high-density host shows it) beside
# it as docs/editor@2x.png.
#   tools/screenshot/screenshot.sh [build folder] [output.png]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/screenshot}"
out="${2:-$root/docs/editor.png}"
out2x="${out%.png}@2x.png"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNOK_TESTS=OFF -DVARNOK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target VARNOK varnok_screenshot >/dev/null
mkdir -p "$(dirname "$out")"
module="$build/VARNOK.vst3/Contents/$(uname -m)-linux/VARNOK.so"
shoot() {
  xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp -noreset" \
    "$build/tools/screenshot/varnok_screenshot" "$module" "$@"
}
shoot "$out"
shoot "$out2x" 2
