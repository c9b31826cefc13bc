#!/usr/bin/env bash
# The release files are the same bytes when built again from the same
# commit in build trees at another path: scripts/package.sh runs once more
# with its builds in <second build root> (only what ships is built there),
# and every file must equal the first run's. The shipped modules hold no
# path of the source tree or of either build tree.
#   check_reproducible.sh <first release folder> <first build root> <second build root>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
first="$(realpath "$1")"
first_build="$(realpath "$2")"
second_build="$(realpath -m "$3")"
second="$second_build/package"
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_reproducible.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "reproducible: $*" >&2
  exit 1
}

VARNOK_BUILD_ROOT="$second_build" VARNOK_PACKAGE_CHECKS=0 bash "$root/scripts/package.sh" >/dev/null
(cd "$first" && find . -type f | sort) >"$work/first.txt"
(cd "$second" && find . -type f | sort) >"$work/second.txt"
diff -u "$work/first.txt" "$work/second.txt" >&2 || fail "the two runs wrote different files"
differ=0
while read -r f; do
  if ! cmp -s "$first/$f" "$second/$f"; then
    echo "reproducible: ${f#./} differs between $first and $second" >&2
    differ=1
  fi
done <"$work/first.txt"
[ "$differ" = 0 ] || exit 1

# Every module the release files ship, unpacked: Linux .so and .clap, the
# Windows DLLs (.vst3, .clap) and the setup program itself.
for f in "$first"/*.tar.gz; do tar -C "$work" -xzf "$f"; done
for f in "$first"/*.zip; do unzip -q "$f" -d "$work"; done
for f in "$first"/*.deb; do
  mkdir -p "$work/deb"
  dpkg-deb -x "$f" "$work/deb"
done
mapfile -t modules < <(find "$work" "$first" -type f \( -name '*.so' -o -name '*.vst3' -o -name '*.clap' -o -name '*.exe' \) | sort)
[ "${#modules[@]}" -ge 5 ] || fail "found only ${#modules[@]} modules in the release files"
for m in "${modules[@]}"; do
  for path in "$root" "$first_build" "$second_build"; do
    if { strings -a "$m" && strings -a -el "$m"; } | grep -qF "$path"; then
      fail "${m#"$work/"} holds the path $path"
    fi
  done
done
echo "reproducible: $(wc -l <"$work/first.txt") release files byte-identical from build trees at two paths;" \
  "no build path in ${#modules[@]} modules"
