#!/usr/bin/env bash
# Unpacks the aarch64 release archive and loads each bundle from the
# unpacked copy under qemu-user: the VST 3 bundle and the CLAP module in the
# cross-built vst3host (each lists what the x86-64 build's lists, and renders
# a clip), the LV2 bundle in the cross-built lv2render; the archive holds
# README (the user's guide), CHANGELOG and LICENSE, and its modules are
# aarch64 code without debug information.
#   check_aarch64_archive.sh <aarch64 .tar.gz> <aarch64 build> <x86-64 build>
set -euo pipefail
tarball="$(realpath "$1")"
arm="$(realpath "$2")"
x86="$(realpath "$3")"
qemu="${VARNOK_QEMU:-qemu-aarch64}"
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_package_arm.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/unpacked_checks.sh"

tar -C "$work" -xzf "$tarball"
top="$work/$(basename "$tarball" .tar.gz)"
modules=("$top/VARNOK.vst3/Contents/aarch64-linux/VARNOK.so" "$top/VARNOK.lv2/VARNOK.so" "$top/VARNOK.lv2/VARNOK_ui.so"
  "$top/clap/VARNOK/VARNOK.clap")
for f in "$top"/{README,LICENSE,CHANGELOG} "${modules[@]}" "$top/VARNOK.vst3/Contents/Resources/moduleinfo.json" \
  "$top/VARNOK.lv2/manifest.ttl"; do
  [ -f "$f" ] || { echo "missing from the archive: $f" >&2; exit 1; }
done
for module in "${modules[@]}"; do
  aarch64-linux-gnu-readelf -h "$module" | grep -q "Machine:.*AArch64" || { echo "not aarch64: $module" >&2; exit 1; }
  if aarch64-linux-gnu-readelf -S "$module" | grep -q "\.debug_info"; then
    echo "debug information left in $module" >&2
    exit 1
  fi
done

"$x86/tools/demo/varnok_democlip" "$work/in.wav" --seconds 2 >/dev/null
sox "$work/in.wav" -e floating-point -b 32 "$work/in-float.wav"
"$x86/tools/host/vst3host" list "$x86/VARNOK.vst3" >"$work/x86-list.txt"
"$qemu" "$arm/tools/host/vst3host" list "$top/VARNOK.vst3" >"$work/arm-list.txt"
"$qemu" "$arm/tools/host/vst3host" render "$top/VARNOK.vst3" "$work/in.wav" "$work/vst3.wav" --quiet
"$x86/tools/host/vst3host" list "$x86/clap/VARNOK/VARNOK.clap" >"$work/x86-clap-list.txt"
"$qemu" "$arm/tools/host/vst3host" list "$top/clap/VARNOK/VARNOK.clap" >"$work/arm-clap-list.txt"
"$qemu" "$arm/tools/host/vst3host" render "$top/clap/VARNOK/VARNOK.clap" "$work/in.wav" "$work/clap.wav" --quiet
mkdir "$work/lv2"
mv "$top/VARNOK.lv2" "$work/lv2/"
LV2_PATH="$work/lv2:/usr/lib/lv2" "$qemu" "$arm/tools/lv2render/lv2render" -i "$work/in-float.wav" -o "$work/lv2.wav" \
  https://www.quillmarsh.com/plugins/VARNOK
expect_rendered "$work" vst3 lv2 clap
expect_same_lists "$work" x86 arm "the unpacked aarch64 module lists differently from the x86-64 build's"
echo "unpacked and loaded under qemu-user: $(basename "$tarball") (VST 3, LV2, CLAP)"
