#!/usr/bin/env bash
# Unpacks the two release archives and loads each bundle from the unpacked
# copy, rendering a clip through it: the Linux VST 3 bundle and CLAP module
# in the Linux host, the LV2 bundle in lv2apply, the Windows bundle and CLAP
# module in the cross-built host under Wine; each archive holds the user's
# guide as README, LICENSE and CHANGELOG (with .txt in the Windows one), not
# the developers' README.
#   check_archives.sh <linux .tar.gz> <windows .zip> <linux build> <windows build>
set -euo pipefail
tarball="$(realpath "$1")"
zipfile="$(realpath "$2")"
linux="$(realpath "$3")"
windows="$(realpath "$4")"
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/unpacked_checks.sh"

tar -C "$work" -xzf "$tarball"
unzip -q "$zipfile" -d "$work"
top_linux="$work/$(basename "$tarball" .tar.gz)"
top_windows="$work/$(basename "$zipfile" .zip)"
for f in "$top_linux"/{README,LICENSE,CHANGELOG} "$top_windows"/{README,LICENSE,CHANGELOG}.txt \
  "$top_windows/VARNOK.vst3/Contents/x86_64-win/VARNOK.vst3" "$top_windows/VARNOK.vst3/Contents/Resources/moduleinfo.json" \
  "$top_linux/clap/VARNOK/VARNOK.clap" "$top_linux/clap/VARNOK/Contents/Resources/BG.png" \
  "$top_windows/clap/VARNOK/VARNOK.clap" "$top_windows/clap/VARNOK/Contents/Resources/BG.png"; do
  [ -f "$f" ] || { echo "missing from the archives: $f" >&2; exit 1; }
done

for guide in "$top_linux/README" "$top_windows/README.txt"; do
  grep -q "user's guide" "$guide" || { echo "not the user's guide: $guide" >&2; exit 1; }
done
if [ -n "$(find "$top_linux" "$top_windows" -name '*.md')" ]; then
  echo "a developers' document in the archives:" >&2
  find "$top_linux" "$top_windows" -name '*.md' >&2
  exit 1
fi

# Each bundle lists its classes and parameters and renders a clip.
"$linux/tools/demo/varnok_democlip" "$work/in.wav" >/dev/null
"$linux/tools/host/vst3host" list "$top_linux/VARNOK.vst3" >"$work/linux-list.txt"
"$linux/tools/host/vst3host" render "$top_linux/VARNOK.vst3" "$work/in.wav" "$work/vst3.wav" --quiet
mkdir "$work/lv2"
mv "$top_linux/VARNOK.lv2" "$work/lv2/"
LV2_PATH="$work/lv2" lv2info https://www.quillmarsh.com/plugins/VARNOK >"$work/lv2info.txt"
grep -q "Bundle:.*$work/lv2/VARNOK.lv2" "$work/lv2info.txt" || { echo "lv2info did not find the unpacked LV2 bundle" >&2; exit 1; }
LV2_PATH="$work/lv2" lv2apply -i "$work/in.wav" -o "$work/lv2.wav" https://www.quillmarsh.com/plugins/VARNOK
export WINEPREFIX="${WINEPREFIX:-$windows/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Started again when Wine fails to get it running (wine_run.sh).
wine_run() { bash "$(dirname "${BASH_SOURCE[0]}")/../windows/wine_run.sh" wine "$@"; }
wine_run "$windows/tools/host/vst3host.exe" list "$top_windows/VARNOK.vst3" | tr -d '\r' >"$work/windows-list.txt"
wine_run "$windows/tools/host/vst3host.exe" render "$top_windows/VARNOK.vst3" "$work/in.wav" "$work/windows.wav" --quiet
"$linux/tools/host/vst3host" list "$top_linux/clap/VARNOK/VARNOK.clap" >"$work/linux-clap-list.txt"
"$linux/tools/host/vst3host" render "$top_linux/clap/VARNOK/VARNOK.clap" "$work/in.wav" "$work/clap.wav" --quiet
wine_run "$windows/tools/host/vst3host.exe" list "$top_windows/clap/VARNOK/VARNOK.clap" | tr -d '\r' \
  >"$work/windows-clap-list.txt"
wine_run "$windows/tools/host/vst3host.exe" render "$top_windows/clap/VARNOK/VARNOK.clap" "$work/in.wav" \
  "$work/windows-clap.wav" --quiet
expect_rendered "$work" vst3 lv2 windows clap windows-clap
expect_same_lists "$work" linux windows "the unpacked bundles list differently"
echo "unpacked and loaded: $(basename "$tarball") (VST 3, LV2, CLAP), $(basename "$zipfile") (VST 3, CLAP under Wine)"
