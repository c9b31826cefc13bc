#!/usr/bin/env bash
# A Debian package of the release: lintian finds no error; its fields, files,
# owners and documents; installed with dpkg into a scratch root, its bundles
# load from there and render the same samples as the build tree's (the VST 3
# bundle and the CLAP module in the project's host, the LV2 bundle in
# lv2apply through LV2_PATH); removed with dpkg, nothing of it stays.
#   check_debian.sh <.deb> <version> <Debian arch> <linux build> [<run prefix>]
# The run prefix starts the build's programs (qemu-aarch64 for an arm64
# build on this machine); the LV2 bundle is then rendered by the build's
# lv2render instead of Debian's lv2apply, which is this machine's.
set -euo pipefail
deb="$(realpath "$1")"
version="$2"
arch="$3"
linux="$(realpath "$4")"
read -r -a run <<<"${5:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_debian.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# same_samples <a.wav> <b.wav>: every sample equal (the headers may differ:
# libsndfile stamps the time into its PEAK chunk).
same_samples() { cmp -s <(sox -V1 "$1" -t raw -) <(sox -V1 "$2" -t raw -); }
fail() {
  echo "$(basename "$deb"): $*" >&2
  exit 1
}

# Errors fail; the warnings and notes are printed for whoever reads the log.
if ! lintian --fail-on error "$deb" 2>/dev/null >"$work/lintian.txt"; then
  cat "$work/lintian.txt" >&2
  fail "lintian reports an error"
fi
[ ! -s "$work/lintian.txt" ] || sed 's/^/lintian: /' "$work/lintian.txt"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = varnok ] || fail "Package '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture '$(field Architecture)', not $arch"
field Depends | grep -q 'libc6 (>= ' || fail "Depends '$(field Depends)' lacks the C library"
dpkg-deb -c "$deb" >"$work/contents.txt"
if awk '$2 != "root/root"' "$work/contents.txt" | grep -q .; then
  fail "members not owned by root: $(awk '$2 != "root/root"' "$work/contents.txt" | head -3)"
fi

root="$work/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
# Another machine's package: its architecture known to the scratch root's dpkg.
[ "$arch" = "$(dpkg --print-architecture)" ] || echo "$arch" >"$root/var/lib/dpkg/arch"
# The scratch root has no C library package: the dependencies are this
# machine's.
dpkg --root="$root" --log=/dev/null --force-depends -i "$deb" >"$work/dpkg.txt" 2>&1 || {
  cat "$work/dpkg.txt" >&2
  fail "dpkg could not install it"
}
doc="$root/usr/share/doc/varnok"
for f in "$doc/README" "$doc/copyright" "$doc/changelog.gz" "$root/usr/lib/lv2/VARNOK.lv2/manifest.ttl" \
  "$root/usr/lib/vst3/VARNOK.vst3/Contents/Resources/moduleinfo.json" "$root/usr/lib/clap/VARNOK/VARNOK.clap" \
  "$root/usr/lib/clap/VARNOK/Contents/Resources/BG.png"; do
  [ -f "$f" ] || fail "missing after installing: ${f#"$root"}"
done
grep -q "user's guide" "$doc/README" || fail "README is not the user's guide"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "copyright is not machine-readable"
[ "$(zcat "$doc/changelog.gz" | head -1)" = "varnok ($version) unstable; urgency=medium" ] ||
  fail "the changelog's newest entry is not $version: $(zcat "$doc/changelog.gz" | head -1)"

# The installed bundles against the build tree's, the same clip through each.
"${run[@]}" "$linux/tools/demo/varnok_democlip" "$work/in.wav" --seconds 2 >/dev/null
host=("${run[@]}" "$linux/tools/host/vst3host")
# rendered_alike <installed> <built>
rendered_alike() {
  "${host[@]}" render "$1" "$work/in.wav" "$work/installed.wav" --quiet
  "${host[@]}" render "$2" "$work/in.wav" "$work/built.wav" --quiet
  [ -s "$work/installed.wav" ] && same_samples "$work/installed.wav" "$work/built.wav" ||
    fail "the installed ${1#"$root"} renders other samples than the build tree's"
}
rendered_alike "$root/usr/lib/vst3/VARNOK.vst3" "$linux/VARNOK.vst3"
rendered_alike "$root/usr/lib/clap/VARNOK/VARNOK.clap" "$linux/clap/VARNOK/VARNOK.clap"
uri=https://www.quillmarsh.com/plugins/VARNOK
if [ "${#run[@]}" = 0 ]; then
  LV2_PATH="$root/usr/lib/lv2" lv2info "$uri" | grep -q "Bundle:.*$root/usr/lib/lv2/VARNOK.lv2" ||
    fail "lv2info did not find the installed LV2 bundle"
  lv2host=(lv2apply)
else
  lv2host=("${run[@]}" "$linux/tools/lv2render/lv2render")
fi
LV2_PATH="$root/usr/lib/lv2:/usr/lib/lv2" "${lv2host[@]}" -i "$work/in.wav" -o "$work/installed-lv2.wav" "$uri"
LV2_PATH="$linux/lv2:/usr/lib/lv2" "${lv2host[@]}" -i "$work/in.wav" -o "$work/built-lv2.wav" "$uri"
[ -s "$work/installed-lv2.wav" ] && same_samples "$work/installed-lv2.wav" "$work/built-lv2.wav" ||
  fail "the installed LV2 bundle renders other samples than the build tree's"

dpkg --root="$root" --log=/dev/null --purge varnok >/dev/null
left="$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$root/var/lib/dpkg*")"
[ -z "$left" ] || fail "left after removing it: $left"
echo "$(basename "$deb"): lintian without errors, installed into a scratch root, loaded, rendered and removed"
