#!/usr/bin/env bash
# The main job: set-up, Release build, install the plug-in into ~/.vst3,
# ~/.lv2 and ~/.clap, make the demo clip, render it through the INSTALLED
# bundles (the command-line host for VST 3 and CLAP, and lv2apply), and draw
# the before/after spectrum beside the output.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

build="$root/build/main"
demo="$root/build/demo"
jobs="$(nproc)"

echo "== Release build =="
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNOK_TESTS=OFF -DVARNOK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

echo "== install =="
cmake --install "$build" >/dev/null
bundle="$HOME/.vst3/VARNOK.vst3"
if [ ! -f "$bundle/Contents/$(uname -m)-linux/VARNOK.so" ]; then
  echo "main: the plug-in was not installed into $bundle" >&2
  exit 1
fi
lv2bundle="$HOME/.lv2/VARNOK.lv2"
if [ ! -f "$lv2bundle/VARNOK.so" ] || [ ! -f "$lv2bundle/manifest.ttl" ]; then
  echo "main: the LV2 plug-in was not installed into $lv2bundle" >&2
  exit 1
fi

clapmodule="$HOME/.clap/VARNOK/VARNOK.clap"
if [ ! -f "$clapmodule" ] || [ ! -f "$HOME/.clap/VARNOK/Contents/Resources/BG.png" ]; then
  echo "main: the CLAP plug-in was not installed into $HOME/.clap/VARNOK" >&2
  exit 1
fi

echo "== demo =="
mkdir -p "$demo"
host="$build/tools/host/vst3host"
"$build/tools/demo/varnok_democlip" "$demo/demo-in.wav"
# Low end reinforced below 100 Hz, the output trimmed to keep the peaks in range.
settings=(--set Boost=4 --set Frequency=2 --set Output=-4)
"$host" render "$bundle" "$demo/demo-in.wav" "$demo/demo-out.wav" "${settings[@]}" \
  --save-preset "$demo/demo.vstpreset"
"$host" render "$clapmodule" "$demo/demo-in.wav" "$demo/demo-out-clap.wav" "${settings[@]}"
LV2_PATH="$HOME/.lv2:/usr/lib/lv2" lv2apply -i "$demo/demo-in.wav" -o "$demo/demo-out-lv2.wav" \
  -c boost 4 -c frequency 2 -c output -4 https://www.quillmarsh.com/plugins/VARNOK
"$build/tools/demo/varnok_spectrum" "$demo/demo-in.wav" "$demo/demo-out.wav" "$demo/demo-spectrum.png" \
  --title "VARNOK: Boost 4, Frequency 2 (100 Hz), Output -4 dB"

echo
echo "plug-in installed:   $bundle"
echo "                     $lv2bundle"
echo "                     $clapmodule"
echo "demo clip (input):   $demo/demo-in.wav"
echo "rendered output:     $demo/demo-out.wav"
echo "  the same, LV2:     $demo/demo-out-lv2.wav"
echo "  the same, CLAP:    $demo/demo-out-clap.wav"
echo "spectrum picture:    $demo/demo-spectrum.png"
echo "settings as preset:  $demo/demo.vstpreset"
echo "command-line host:   $host (run it with --help)"
