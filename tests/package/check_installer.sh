#!/usr/bin/env bash
# The Windows setup program under Wine, in a fresh prefix of its own, every
# step silent (/S): an older version's setup program, then this one over it
# and once more; after each, one copy of each plug-in where hosts look (the
# VST 3 bundle, the CLAP folder VARNOK) and the uninstall entry with this
# version; the installed modules load and render in the cross-built host, the
# same samples as the build tree's modules; the
# uninstaller removes the plug-ins, the folders the setup program made and the
# entry, but keeps a plug-in folder that was there before (and what is in it);
# a component left out (/NOVST3, /NOCLAP) is not installed.
#   check_installer.sh <setup.exe> <older setup.exe> <version> <linux build> <windows build>
set -euo pipefail
setup="$(realpath "$1")"
older="$(realpath "$2")"
version="$3"
linux="$(realpath "$4")"
windows="$(realpath "$5")"
clap="$windows/clap/VARNOK"
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_installer.XXXXXX")"
# Without Wine's menu builder, which would write menus and file types into
# $HOME.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w

# same_samples <a.wav> <b.wav>: every sample equal (the headers may differ:
# libsndfile stamps the time into its PEAK chunk).
same_samples() { cmp -s <(sox -V1 "$1" -t raw -) <(sox -V1 "$2" -t raw -); }
fail() {
  echo "setup program: $*" >&2
  exit 1
}
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VARNOK'
common="$WINEPREFIX/drive_c/Program Files/Common Files"
vst3_dir="$common/VST3"
clap_dir="$common/CLAP"
program_dir="$WINEPREFIX/drive_c/Program Files/VARNOK"

# key_value <name>: the entry's value, "" when the entry or the value is missing.
key_value() {
  wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
# Waits for the uninstaller, which runs a copy of itself and returns at once.
uninstall() {
  wine "$program_dir/Uninstall.exe" /S
  wineserver -w
}

# installed <version>: the plug-ins, guide, uninstaller and entry in place,
# each once, the VST 3 bundle file for file the release's.
installed() {
  [ "$(find "$vst3_dir" -maxdepth 1 -iname 'VARNOK*' | wc -l)" = 1 ] || fail "not one VST 3 bundle: $(ls "$vst3_dir")"
  diff -r "$windows/VARNOK.vst3" "$vst3_dir/VARNOK.vst3" >/dev/null || fail "the installed VST 3 bundle differs from the release's"
  [ "$(find "$clap_dir" -maxdepth 1 -iname 'VARNOK*' | wc -l)" = 1 ] || fail "not one CLAP plug-in: $(ls "$clap_dir")"
  diff -r "$clap" "$clap_dir/VARNOK" >/dev/null || fail "the installed CLAP folder differs from the release's"
  for f in README.txt LICENSE.txt CHANGELOG.txt Uninstall.exe; do
    [ -f "$program_dir/$f" ] || fail "missing $program_dir/$f"
  done
  [ "$(find "$program_dir" -type f | wc -l)" = 4 ] || fail "other files in $program_dir: $(ls "$program_dir")"
  [ "$(key_value DisplayName)" = VARNOK ] || fail "DisplayName '$(key_value DisplayName)'"
  [ "$(key_value DisplayVersion)" = "$1" ] || fail "DisplayVersion '$(key_value DisplayVersion)', not $1"
  [ "$(key_value Publisher)" = Quillmarsh ] || fail "Publisher '$(key_value Publisher)'"
  [ "$(key_value UninstallString)" = '"C:\Program Files\VARNOK\Uninstall.exe"' ] ||
    fail "UninstallString '$(key_value UninstallString)'"
  # At least the VST 3 bundle's size, in KiB.
  local size bundle_kib
  size="$(key_value EstimatedSize)"
  bundle_kib="$(du -sk --apparent-size "$windows/VARNOK.vst3" | cut -f1)"
  [ -n "$size" ] && [ $((size)) -ge "$bundle_kib" ] || fail "EstimatedSize '$size' below the bundle's $bundle_kib KiB"
}

# removed: nothing of VARNOK left, no entry.
removed() {
  [ ! -e "$vst3_dir/VARNOK.vst3" ] || fail "the VST 3 bundle stays after uninstalling"
  [ ! -e "$clap_dir/VARNOK" ] || fail "the CLAP plug-in stays after uninstalling"
  [ ! -e "$program_dir" ] || fail "$program_dir stays after uninstalling"
  ! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry stays after uninstalling"
}

[ ! -e "$vst3_dir" ] && [ ! -e "$clap_dir" ] || fail "the fresh prefix already has plug-in folders"
wine "$older" /S
[ "$(key_value DisplayVersion)" = 0.9.0 ] || fail "the older setup program wrote no entry"
[ -f "$vst3_dir/VARNOK.vst3/Contents/Resources/older-version-only.txt" ] &&
  [ -f "$clap_dir/VARNOK/Contents/Resources/older-version-only.txt" ] || fail "the older setup program installed nothing"
wine "$setup" /S
installed "$version"
wine "$setup" /S
installed "$version"

# The installed modules, by their Windows paths, against the build tree's.
"$linux/tools/demo/varnok_democlip" "$work/in.wav" --seconds 2 >/dev/null
host="$windows/tools/host/vst3host.exe"
# rendered_alike <installed, Windows path> <built>
rendered_alike() {
  wine "$host" list "$1" | tr -d '\r' >"$work/installed-list.txt"
  grep -q "version \"$version\"" "$work/installed-list.txt" || fail "the installed $1 does not report version $version"
  wine "$host" render "$1" "$work/in.wav" "$work/installed.wav" --quiet
  wine "$host" render "$2" "$work/in.wav" "$work/built.wav" --quiet
  [ -s "$work/installed.wav" ] && same_samples "$work/installed.wav" "$work/built.wav" ||
    fail "the installed $1 renders other samples than the build tree's"
}
rendered_alike 'C:\Program Files\Common Files\VST3\VARNOK.vst3' "$windows/VARNOK.vst3"
rendered_alike 'C:\Program Files\Common Files\CLAP\VARNOK\VARNOK.clap' "$clap/VARNOK.clap"

uninstall
removed
[ ! -e "$vst3_dir" ] || fail "the VST 3 folder it made stays after uninstalling"
[ ! -e "$clap_dir" ] || fail "the CLAP folder it made stays after uninstalling"

# A component left out: neither it nor its folder, the other one in place.
wine "$setup" /S /NOVST3
[ ! -e "$vst3_dir" ] || fail "/NOVST3 installed into the VST 3 folder"
[ "$(key_value DisplayVersion)" = "$version" ] || fail "no uninstall entry after /NOVST3"
[ -f "$clap_dir/VARNOK/VARNOK.clap" ] || fail "/NOVST3 left out the CLAP plug-in too"
uninstall
removed
wine "$setup" /S /NOCLAP
[ ! -e "$clap_dir" ] || fail "/NOCLAP installed into the CLAP folder"
[ -d "$vst3_dir/VARNOK.vst3" ] || fail "/NOCLAP left out the VST 3 plug-in too"
uninstall
removed

# Plug-in folders that were there before stay, with what else is in them.
mkdir -p "$vst3_dir/Other.vst3" "$clap_dir"
touch "$clap_dir/Other.clap"
wine "$setup" /S
installed "$version"
uninstall
removed
[ -d "$vst3_dir/Other.vst3" ] && [ -f "$clap_dir/Other.clap" ] || fail "uninstalling removed another plug-in"
echo "setup program: installed over 0.9.0 and over itself, loaded, rendered and uninstalled under Wine ($(basename "$setup"))"
