#!/usr/bin/env bash
# One version everywhere: the project's CMake version read back from every
# release file's name and from what each carries (the VST 3 factory and
# moduleinfo.json, the LV2 Turtle, the CLAP descriptor,
# the Debian package and its changelog, the setup program's version
# resource, the user's guide) and from CHANGELOG.md. The setup program's
# uninstall entry is checked by check_installer.sh.
#   check_versions.sh <release folder> <linux build>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(realpath "$1")"
linux="$(realpath "$2")"
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_versions.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "versions: $*" >&2
  exit 1
}

version="$(sed -n 's/^project(VARNOK VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")"
[[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || fail "no x.y.z version in CMakeLists.txt: '$version'"
minor="${BASH_REMATCH[2]}" patch="${BASH_REMATCH[3]}"
# expect <where> <found>
expect() { [ "$2" = "$version" ] || fail "$1 says '$2', CMake $version"; }

expect "the build's CMake cache" "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")"
expect "CHANGELOG.md's newest entry" "$(sed -n 's/^## \([^ ]*\).*/\1/p' "$here/../../CHANGELOG.md" | head -1)"

for f in "VARNOK-$version-linux-x86_64.tar.gz" "VARNOK-$version-linux-aarch64.tar.gz" \
  "VARNOK-$version-windows-x86_64.zip" "VARNOK-$version-windows-x86_64-setup.exe" \
  "varnok_${version}_amd64.deb" "varnok_${version}_arm64.deb"; do
  [ -f "$out/$f" ] || fail "no release file $f"
done
# No file of another version.
while read -r _ name; do
  case "$name" in
    *"$version"*) ;;
    *) fail "a release file without the version in its name: $name" ;;
  esac
done <"$out/SHA256SUMS"

tar -C "$work" -xzf "$out/VARNOK-$version-linux-x86_64.tar.gz"
tar -C "$work" -xzf "$out/VARNOK-$version-linux-aarch64.tar.gz"
unzip -q "$out/VARNOK-$version-windows-x86_64.zip" -d "$work"
mkdir "$work/deb" "$work/deb-arm64"
dpkg-deb -x "$out/varnok_${version}_amd64.deb" "$work/deb"
dpkg-deb -x "$out/varnok_${version}_arm64.deb" "$work/deb-arm64"
lin="$work/VARNOK-$version-linux-x86_64"
arm="$work/VARNOK-$version-linux-aarch64"
win="$work/VARNOK-$version-windows-x86_64"

json_version() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["Version"])' "$1"; }
for bundle in "$lin/VARNOK.vst3" "$arm/VARNOK.vst3" "$win/VARNOK.vst3" "$work/deb/usr/lib/vst3/VARNOK.vst3" \
  "$work/deb-arm64/usr/lib/vst3/VARNOK.vst3"; do
  expect "${bundle#"$work/"}'s moduleinfo.json" "$(json_version "$bundle/Contents/Resources/moduleinfo.json")"
done
for bundle in "$lin/VARNOK.vst3" "$work/deb/usr/lib/vst3/VARNOK.vst3"; do
  expect "${bundle#"$work/"}'s factory" \
    "$("$linux/tools/host/vst3host" list "$bundle" | sed -n 's/^class 0: .* version "\([^"]*\)".*/\1/p')"
done
for clap in "$lin/clap/VARNOK/VARNOK.clap" "$work/deb/usr/lib/clap/VARNOK/VARNOK.clap"; do
  expect "${clap#"$work/"}'s descriptor" \
    "$("$linux/tools/host/vst3host" list "$clap" | sed -n 's/^plug-in .* version "\([^"]*\)".*/\1/p')"
done
# LV2 versions a plug-in by minor and micro version; the major one is the
# URI's to keep (a new major version is a new plug-in).
for ttl in "$lin/VARNOK.lv2/VARNOK.ttl" "$arm/VARNOK.lv2/VARNOK.ttl" "$work/deb/usr/lib/lv2/VARNOK.lv2/VARNOK.ttl" \
  "$work/deb-arm64/usr/lib/lv2/VARNOK.lv2/VARNOK.ttl"; do
  found="$(sed -n 's/^ *lv2:minorVersion \([0-9]*\) ;/\1/p' "$ttl").$(sed -n 's/^ *lv2:microVersion \([0-9]*\) ;/\1/p' "$ttl")"
  [ "$found" = "$minor.$patch" ] || fail "${ttl#"$work/"} gives minor.micro $found, CMake $version"
done
for arch in amd64 arm64; do
  expect "the $arch Debian package" "$(dpkg-deb -f "$out/varnok_${version}_$arch.deb" Version)"
done
expect "the Debian changelog" "$(zcat "$work/deb/usr/share/doc/varnok/changelog.gz" | sed -n '1s/^varnok (\([^)]*\)).*/\1/p')"
expect "the setup program's version resource" \
  "$(strings -a -el "$out/VARNOK-$version-windows-x86_64-setup.exe" | grep -A1 -x ProductVersion | tail -1)"
for guide in "$lin/README" "$arm/README" "$win/README.txt" "$work/deb/usr/share/doc/varnok/README" \
  "$work/deb-arm64/usr/share/doc/varnok/README"; do
  expect "${guide#"$work/"}" "$(sed -n '1s/^VARNOK \([^ ]*\) .*/\1/p' "$guide")"
done
echo "versions: $version in every release file"
