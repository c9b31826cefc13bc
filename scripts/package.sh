#!/usr/bin/env bash
# The release files, in build/package (or $VARNOK_PACKAGE_DIR), <v> being the
# project's CMake version:
#   VARNOK-<v>-linux-x86_64.tar.gz        VARNOK.vst3, VARNOK.lv2, clap/VARNOK, README, LICENSE, CHANGELOG
#   VARNOK-<v>-linux-aarch64.tar.gz       the same for 64-bit ARM Linux
#   VARNOK-<v>-windows-x86_64.zip         VARNOK.vst3, clap/VARNOK, README.txt, LICENSE.txt, CHANGELOG.txt
#   VARNOK-<v>-windows-x86_64-setup.exe   the Windows setup program (NSIS)
#   varnok_<v>_amd64.deb                  /usr/lib/vst3/VARNOK.vst3, /usr/lib/lv2/VARNOK.lv2,
#                                         /usr/lib/clap/VARNOK
#   varnok_<v>_arm64.deb                  the same for 64-bit ARM
#   SHA256SUMS                            over all of the above
# (clap/VARNOK: the CLAP module VARNOK.clap with its pictures.)
# README is the user's guide (docs/user-guide.txt). The bundles come from the
# Linux build, the aarch64 cross build (scripts/aarch64.sh) and the Windows
# cross build (scripts/windows.sh) under build/ (or $VARNOK_BUILD_ROOT),
# debug information stripped. The same commit gives
# the same bytes wherever the tree lies: every time stamp is the commit's
# (SOURCE_DATE_EPOCH), members are sorted, owners and modes fixed, and the
# builds map their paths away (CMakeLists.txt).
# Then every file is checked (tests/package/); VARNOK_PACKAGE_CHECKS=0 leaves
# the checks out.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${VARNOK_JOBS:-$(nproc)}"
build="$(realpath -m "${VARNOK_BUILD_ROOT:-$root/build}")"
out="$(realpath -m "${VARNOK_PACKAGE_DIR:-$build/package}")"
release="$root/scripts/release"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}"
export TZ=UTC LC_ALL=C
umask 022

build_bundles() {
  VARNOK_JOBS="$jobs" VARNOK_BUILD_ROOT="$build" bash scripts/windows.sh >/dev/null
  cmake --build "$build/release" -j"$jobs" --target VARNOK_bundle VARNOK_lv2 VARNOK_clap >/dev/null
  VARNOK_JOBS="$jobs" VARNOK_BUILD_ROOT="$build" bash scripts/aarch64.sh >/dev/null
}

# The version CMake gave the builds (project(VERSION)).
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/release/CMakeCache.txt"
}

# Fixed modes and the commit's time on everything under each argument.
settle() {
  find "$@" -type d -exec chmod 0755 {} +
  find "$@" -type f -exec chmod 0644 {} +
  find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# strip_modules <strip program> <folder>...: every Linux module without debug
# information, symbol tables or compiler notes.
strip_modules() {
  local tool="$1"
  shift
  find "$@" -type f \( -name '*.so' -o -name '*.clap' \) -exec "$tool" --strip-unneeded --remove-section=.comment {} +
}

# user_guide <file>: docs/user-guide.txt with this version.
user_guide() {
  sed "s/@VERSION@/$version/g" docs/user-guide.txt >"$1"
}

# user_docs <folder> <suffix>: the user's guide as README, LICENSE and
# CHANGELOG, each name with <suffix> (".txt" for Windows).
user_docs() {
  user_guide "$1/README$2"
  cp LICENSE "$1/LICENSE$2"
  cp CHANGELOG.md "$1/CHANGELOG$2"
}

# tar_gz <folder> <name>: <folder>/<name> as <out>/<name>.tar.gz.
tar_gz() {
  settle "$1/$2"
  tar -C "$1" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" -cf - "$2" |
    gzip -9n >"$out/$2.tar.gz"
}

# zip_folder <folder> <name>: <folder>/<name> as <out>/<name>.zip.
zip_folder() {
  settle "$1/$2"
  (cd "$1" && find "$2" | sort | zip -q -X -@ "$out/$2.zip")
}

# linux_archive <arch> <strip program> <VST 3 bundle> <LV2 bundle> <CLAP
# folder>: the bundles, stripped, the CLAP folder in clap/, with the user's
# documents, as VARNOK-<version>-linux-<arch>.tar.gz.
linux_archive() {
  local arch="$1" tool="$2" vst3="$3" lv2="$4" clap="$5"
  local name="VARNOK-$version-linux-$arch"
  mkdir -p "$stage/$name/clap"
  cp -r "$vst3" "$lv2" "$stage/$name/"
  cp -r "$clap" "$stage/$name/clap/"
  strip_modules "$tool" "$stage/$name"
  user_docs "$stage/$name" ""
  tar_gz "$stage" "$name"
}

# windows_zip <VST 3 bundle> <CLAP folder>: VARNOK-<version>-windows-x86_64.zip,
# the CLAP folder in clap/.
windows_zip() {
  local name="VARNOK-$version-windows-x86_64"
  mkdir -p "$stage/$name/clap"
  cp -r "$1" "$stage/$name/"
  cp -r "$2" "$stage/$name/clap/"
  user_docs "$stage/$name" .txt
  zip_folder "$stage" "$name"
}

# windows_installer <output> <version> <VST 3 bundle> <CLAP folder>: the
# setup program (scripts/release/VARNOK.nsi), the files it installs carrying
# the commit's time.
windows_installer() {
  local output="$1" label="$2" vst3="$3" clap="$4"
  local payload
  payload="$(mktemp -d "$stage/setup.XXXXXX")"
  mkdir "$payload/docs"
  cp -r "$vst3" "$payload/"
  user_docs "$payload/docs" .txt
  cp -r "$clap" "$payload/clap"
  settle "$payload"
  (cd "$release" && makensis -V2 -NOCD "-DVERSION=$label" "-DOUTFILE=$output" "-DDOCS=$payload/docs" \
    "-DVST3_BUNDLE=$payload/$(basename "$vst3")" "-DCLAP_FOLDER=$payload/clap" VARNOK.nsi >/dev/null)
}

# The Debian changelog from CHANGELOG.md: one entry per "## <version>
# (<date>)" section, its "- " items as the entry's items.
debian_changelog() {
  awk -v maintainer="Quillmarsh <info@quillmarsh.com>" '
    function close_entry() { if (open) { printf "\n -- %s  %s\n\n", maintainer, date; open = 0 } }
    /^## / {
      close_entry()
      v = $2; d = $3; gsub(/[()]/, "", d)
      cmd = "date -u -R -d " d; cmd | getline date; close(cmd)
      printf "varnok (%s) unstable; urgency=medium\n\n", v
      open = 1; next
    }
    open && /^- / { printf "  * %s\n", substr($0, 3); next }
    open && /^  [^ ]/ { printf "   %s\n", substr($0, 2); next }
    END { close_entry() }
  ' CHANGELOG.md | sed '$d'
}

# debian_package <Debian arch> <strip program> <VST 3 bundle> <LV2 bundle>
# <CLAP folder>: varnok_<version>_<arch>.deb, its dependencies computed by
# dpkg-shlibdeps from the modules. The CLAP folder (VARNOK.clap and its
# pictures) becomes /usr/lib/clap/VARNOK.
debian_package() {
  local arch="$1" tool="$2" vst3="$3" lv2="$4" clap="$5"
  local deb="$stage/deb-$arch"
  mkdir -p "$deb/DEBIAN" "$deb/usr/lib/vst3" "$deb/usr/lib/lv2" "$deb/usr/lib/clap" "$deb/usr/share/doc/varnok"
  cp -r "$vst3" "$deb/usr/lib/vst3/"
  cp -r "$lv2" "$deb/usr/lib/lv2/"
  cp -r "$clap" "$deb/usr/lib/clap/VARNOK"
  strip_modules "$tool" "$deb/usr/lib"
  user_guide "$deb/usr/share/doc/varnok/README"
  cp "$release/copyright" "$deb/usr/share/doc/varnok/copyright"
  debian_changelog | gzip -9n >"$deb/usr/share/doc/varnok/changelog.gz"

  # dpkg-shlibdeps reads the package list of a source tree.
  local modules depends
  mkdir -p "$stage/shlibdeps-$arch/debian"
  printf 'Source: varnok\n\nPackage: varnok\nArchitecture: any\n' >"$stage/shlibdeps-$arch/debian/control"
  mapfile -t modules < <(find "$deb/usr/lib" -type f \( -name '*.so' -o -name '*.clap' \) | sort)
  depends="$(cd "$stage/shlibdeps-$arch" && DEB_HOST_ARCH="$arch" dpkg-shlibdeps -O "${modules[@]}" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')"
  [ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies for $arch" >&2; exit 1; }

  settle "$deb"
  # Installed-Size as dpkg-gencontrol counts it: KiB per file, rounded up, and one per folder.
  local size
  size="$(find "$deb/usr" -printf '%y %s\n' | awk '{ n += ($1 == "d") ? 1 : int(($2 + 1023) / 1024) } END { print n }')"
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
    "$release/control.in" >"$deb/DEBIAN/control"
  (cd "$deb" && find usr -type f | sort | xargs md5sum >DEBIAN/md5sums)
  settle "$deb/DEBIAN"
  dpkg-deb --root-owner-group -Zxz --build "$deb" "$out/varnok_${version}_$arch.deb" >/dev/null
}

write_checksums() {
  (cd "$out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort | xargs sha256sum >SHA256SUMS)
}

# Every release file checked: the checksums, then each file unpacked or
# installed and its bundles loaded (tests/package/).
check_release_files() {
  (cd "$out" && sha256sum --quiet -c SHA256SUMS)
  [ "$(wc -l <"$out/SHA256SUMS")" = "$(find "$out" -maxdepth 1 -type f ! -name SHA256SUMS | wc -l)" ] ||
    { echo "package: SHA256SUMS does not list every release file" >&2; exit 1; }
  cmake --build "$build/release" -j"$jobs" --target vst3host varnok_democlip >/dev/null
  cmake --build "$build/windows" -j"$jobs" --target vst3host >/dev/null
  bash tests/package/check_archives.sh "$out/VARNOK-$version-linux-x86_64.tar.gz" \
    "$out/VARNOK-$version-windows-x86_64.zip" "$build/release" "$build/windows"
  # An older version's setup program, its bundle holding a file the new one
  # lacks: installing the new one over it must leave no trace of it.
  local older="$stage/older"
  mkdir -p "$older"
  cp -r "$build/windows/VARNOK.vst3" "$build/windows/clap/VARNOK" "$older/"
  echo "from an older version" >"$older/VARNOK.vst3/Contents/Resources/older-version-only.txt"
  echo "from an older version" >"$older/VARNOK/Contents/Resources/older-version-only.txt"
  windows_installer "$older/VARNOK-0.9.0-windows-x86_64-setup.exe" 0.9.0 "$older/VARNOK.vst3" "$older/VARNOK"
  bash tests/package/check_installer.sh "$out/VARNOK-$version-windows-x86_64-setup.exe" \
    "$older/VARNOK-0.9.0-windows-x86_64-setup.exe" \
    "$version" "$build/release" "$build/windows"
  bash tests/package/check_versions.sh "$out" "$build/release"
  bash tests/package/check_debian.sh "$out/varnok_${version}_amd64.deb" "$version" amd64 "$build/release"
  # The aarch64 files with the cross build's hosts under qemu-user.
  cmake --build "$build/aarch64" -j"$jobs" --target vst3host lv2render varnok_democlip >/dev/null
  bash tests/package/check_aarch64_archive.sh "$out/VARNOK-$version-linux-aarch64.tar.gz" "$build/aarch64" \
    "$build/release"
  bash tests/package/check_debian.sh "$out/varnok_${version}_arm64.deb" "$version" arm64 "$build/aarch64" qemu-aarch64
}

build_bundles
version="$(project_version)"
[ -n "$version" ] || { echo "package: no project version in $build/release" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
stage="$(mktemp -d "$build/package-stage.XXXXXX")"
trap 'rm -rf "$stage"' EXIT

linux_archive x86_64 strip "$build/release/VARNOK.vst3" "$build/release/lv2/VARNOK.lv2" "$build/release/clap/VARNOK"
linux_archive aarch64 aarch64-linux-gnu-strip "$build/aarch64/VARNOK.vst3" "$build/aarch64/lv2/VARNOK.lv2" \
  "$build/aarch64/clap/VARNOK"
windows_zip "$build/windows/VARNOK.vst3" "$build/windows/clap/VARNOK"
windows_installer "$out/VARNOK-$version-windows-x86_64-setup.exe" "$version" "$build/windows/VARNOK.vst3" \
  "$build/windows/clap/VARNOK"
debian_package amd64 strip "$build/release/VARNOK.vst3" "$build/release/lv2/VARNOK.lv2" "$build/release/clap/VARNOK"
debian_package arm64 aarch64-linux-gnu-strip "$build/aarch64/VARNOK.vst3" "$build/aarch64/lv2/VARNOK.lv2" \
  "$build/aarch64/clap/VARNOK"
write_checksums
[ "${VARNOK_PACKAGE_CHECKS:-1}" = 0 ] || check_release_files
echo "release files in $out:"
(cd "$out" && ls -1)
