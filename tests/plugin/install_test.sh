#!/usr/bin/env bash
# cmake --install puts the whole bundles into ~/.vst3, ~/.lv2 and ~/.clap by default
# and into the chosen prefix otherwise. Arguments: the build directory, the arch folder.
set -euo pipefail
build="$1"
arch="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

check_bundle() {
  local bundle="$1"
  for f in "Contents/$arch/VARNOK.so" Contents/Resources/BG.png Contents/Resources/BY.png \
           Contents/Resources/moduleinfo.json Contents/Resources/Snapshots/F2AEE70D00DE4F4E516D736856524B31_snapshot.png; do
    if [[ ! -f "$bundle/$f" ]]; then
      echo "install_test: missing $bundle/$f" >&2
      exit 1
    fi
  done
}

check_lv2_bundle() {
  local bundle="$1"
  for f in VARNOK.so manifest.ttl VARNOK.ttl presets.ttl; do
    if [[ ! -f "$bundle/$f" ]]; then
      echo "install_test: missing $bundle/$f" >&2
      exit 1
    fi
  done
}

check_clap_folder() {
  local folder="$1"
  for f in VARNOK.clap Contents/Resources/BG.png Contents/Resources/BY.png; do
    if [[ ! -f "$folder/$f" ]]; then
      echo "install_test: missing $folder/$f" >&2
      exit 1
    fi
  done
}

mkdir -p "$work/home"
HOME="$work/home" cmake --install "$build" --component VARNOK >/dev/null
check_bundle "$work/home/.vst3/VARNOK.vst3"
check_lv2_bundle "$work/home/.lv2/VARNOK.lv2"
check_clap_folder "$work/home/.clap/VARNOK"

cmake --install "$build" --component VARNOK --prefix "$work/prefix" >/dev/null
check_bundle "$work/prefix/VARNOK.vst3"
check_lv2_bundle "$work/prefix/VARNOK.lv2"
check_clap_folder "$work/prefix/VARNOK"
if [[ -e "$work/prefix/.vst3" || -e "$work/prefix/.lv2" || -e "$work/prefix/.clap" ]]; then
  echo "install_test: a chosen prefix must receive the bundle itself" >&2
  exit 1
fi
echo "install_test: ok"
