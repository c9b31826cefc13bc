# Sourced by the archive checks: what every unpacked bundle must show.
#   expect_rendered <work> <name>...        <work>/<name>.wav exists and is not empty
#   expect_same_lists <work> <a> <b> <why>  <work>/<a>-{list,clap-list}.txt equal <b>'s

expect_rendered() {
  local work="$1" name
  shift
  for name in "$@"; do
    [ -s "$work/$name.wav" ] || { echo "the unpacked bundle rendered nothing: $name" >&2; exit 1; }
  done
}

expect_same_lists() {
  local work="$1" a="$2" b="$3" why="$4" list
  for list in list clap-list; do
    if ! diff -q "$work/$a-$list.txt" "$work/$b-$list.txt" >/dev/null; then
      echo "$why:" >&2
      diff "$work/$a-$list.txt" "$work/$b-$list.txt" >&2
      exit 1
    fi
  done
}
