#!/usr/bin/env bash
# Loads the built VARNOK bundle into Debian's Ardour 7.
#   ardour_test.sh scan BUNDLE
#     the VST 3 scanner must report the plug-in;
#   ardour_test.sh session BUNDLE VST3HOST AUDIO_RATIO
#     a headless session records a sine, runs it through the plug-in with set
#     parameters, exports, saves; a copy without Ardour's own copies of the
#     parameter values is reopened, must hold the same values and export the
#     same sound; the exports must match what the parameters say, and the
#     state image Ardour saved must load into the command-line host.
#   ardour_test.sh lv2-session BUNDLE VST3HOST AUDIO_RATIO LV2BUNDLE
#     the same session with the LV2 build: found on LV2_PATH, inserted, set,
#     exported, saved with its state chunk, reopened with the same values
#     and sound; both exports sound like the VST 3 bundle's render.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="$1"
bundle="$(realpath "$2")"
scanner=/usr/lib/ardour7/ardour-vst3-scanner

for tool in "$scanner" "$(command -v ardour7-lua || true)" "$(command -v sox || true)" "$(command -v gdb || true)"; do
  if [ -z "$tool" ] || [ ! -x "$tool" ]; then
    echo "ardour_test: Ardour 7 (ardour7-lua, $scanner), sox and gdb must be installed (scripts/setup.sh)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Private config, cache and blacklist for each run.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$work/vst3" "$work/export"
# A folder holding only this bundle, so Ardour finds nothing else.
cp -r "$bundle" "$work/vst3/"
plugin="$work/vst3/$(basename "$bundle")"
# Ardour ignores a cache entry that is not newer than the module, and the
# scanner stores whole seconds: date the copy a minute back.
find "$plugin" -exec touch -d "@$(($(date +%s) - 60))" {} +

scan() {
  # The scanner exits 0 even when loading fails: its report is what counts.
  # It needs an absolute path, or it writes a cache the host never matches.
  local report
  report="$(LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -v "$plugin" 2>&1)" || true
  if ! grep -q "Found Plugin: VARNOK" <<<"$report"; then
    echo "$report"
    echo "ardour_test: the Ardour scanner did not find VARNOK in $plugin" >&2
    exit 1
  fi
  echo "ardour_test: the Ardour scanner lists VARNOK"
}

# ardour7-lua (a shell script that execs Ardour's luasession) runs under
# gdb: when it gets a signal that ends a program, every thread's backtrace
# lands in its log. Nothing is fetched for symbols.
cat >"$work/crash.gdb" <<'GDB'
set pagination off
set confirm off
set print thread-events off
set print inferior-events off
handle all nostop noprint pass
handle SIGSEGV SIGBUS SIGFPE SIGILL SIGABRT stop print nopass
run
if $_isvoid($_exitcode) && $_isvoid($_exitsignal)
  echo \n== backtrace of the thread that got the signal ==\n
  bt
  echo \n== backtraces of all threads ==\n
  thread apply all bt
  echo == end of backtraces ==\n
  kill
end
GDB
source_root="$(cd "$here/../.." && pwd)"
lua=(gdb -batch -nx -q -return-child-result -iex "set debuginfod enabled off" -x "$work/crash.gdb" --args /bin/sh)
# gdb has to trace processes; where that is not allowed, the steps run
# without it and a crash shows no backtrace.
if ! gdb -batch -nx -q -return-child-result -iex "set debuginfod enabled off" -ex run --args /bin/true \
  >/dev/null 2>&1; then
  echo "ardour_test: gdb cannot trace processes here: a crash of Ardour will show no backtrace" >&2
  lua=(/bin/sh)
fi

# Runs one Lua step (script, arguments). Exits the test when the step fails;
# returns 3, after printing why, when Ardour crashed with none of VARNOK's
# code (its sources, the copied bundles) on the crashing thread's stack, or
# when Ardour's recording failed before the plug-in was in the session.
run_lua() {
  local log="$work/lua.log" status=0 crashed
  # The test of the step below: the first step fails as Ardour's own.
  if [ -n "${VARNOK_ARDOUR_FAILS_FIRST:-}" ] && [ ! -e "$work/failed-first" ]; then
    touch "$work/failed-first"
    echo "ardour_test: $(basename "$1") failed as Ardour's own (VARNOK_ARDOUR_FAILS_FIRST)"
    return 3
  fi
  "${lua[@]}" "$(command -v ardour7-lua)" "$@" >"$log" 2>&1 </dev/null || status=$?
  if grep -q "^== backtrace of the thread that got the signal ==$" "$log"; then
    cat "$log"
    crashed="$(sed -n '/^== backtrace of the thread that got the signal ==$/,/^== backtraces of all threads ==$/p' "$log")"
    if grep -qF -e "$source_root/" -e "$work/vst3/" -e "$work/lv2/" <<<"$crashed"; then
      echo "ardour_test: ardour7-lua $(basename "$1") crashed in VARNOK's code (backtrace above)" >&2
      exit 1
    fi
    echo "ardour_test: ardour7-lua $(basename "$1") crashed in Ardour's own code, with no VARNOK code on that thread's stack (backtrace above)" >&2
    return 3
  fi
  if [ "$status" -eq 3 ] && grep -q "^RECORDING FAILED: " "$log"; then
    cat "$log"
    echo "ardour_test: Ardour's recording in $(basename "$1") failed before the plug-in was in the session" >&2
    return 3
  fi
  if [ "$status" -ne 0 ] || ! grep -qE "^(CREATED|REOPENED)$" "$log"; then
    cat "$log"
    echo "ardour_test: ardour7-lua $(basename "$1") failed" >&2
    exit 1
  fi
  grep -E "^(SET|GOT) " "$log" || true
}

# A Lua step, run once more when Ardour failed on its own (run_lua returned
# 3); the first argument clears what the failed attempt left.
step() {
  local clear="$1" status=0
  shift
  "$clear"
  run_lua "$@" || status=$?
  if [ "$status" -eq 3 ]; then
    echo "ardour_test: running that step once more"
    "$clear"
    status=0
    run_lua "$@" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "ardour_test: Ardour failed again" >&2
      exit 1
    fi
  fi
}

scan
if [ "$mode" = scan ]; then
  exit 0
fi
host="$3"
ratio="$4"
values=(Boost=8 Frequency=3 Output=-12)
case "$mode" in
  session)
    kind=VST3 name=VARNOK ;;
  lv2-session)
    kind=LV2 name=https://www.quillmarsh.com/plugins/VARNOK
    mkdir -p "$work/lv2"
    cp -r "$(realpath "$5")" "$work/lv2/"
    export LV2_PATH="$work/lv2:/usr/lib/lv2" ;;
  *)
    echo "ardour_test: unknown mode '$mode'" >&2; exit 2 ;;
esac

clear_session() { rm -rf "$work/session" "$work/export/first.wav"; }
step clear_session "$here/session_create.lua" "$work/vst3" "$work/session" "$work/export" "$kind" "$name" "${values[@]}"

# Ardour keeps the VST 3 plug-in's state as a .vstpreset image in the
# session file: the command-line host must read it back with the same
# values. The copy keeps only that chunk (no port or control values).
vst3_state_and_copy() {
  sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$work/session/roundtrip.ardour" | base64 -d >"$work/ardour.vstpreset"
  local listing expect
  listing="$("$host" list "$plugin" --preset "$work/ardour.vstpreset")"
  for expect in '^  0 +"Boost" +0\.500000' '^  1 +"Frequency" +0\.500000' '^  2 +"Output" +0\.300000'; do
    if ! grep -qE "$expect" <<<"$listing"; then
      echo "$listing"
      echo "ardour_test: the state Ardour saved does not read back as $expect" >&2
      exit 1
    fi
  done
  cp -r "$work/session" "$work/copy"
  sed -i -e '/<Port id=/d' -e '/<Controllable name=.*parameter="/d' "$work/copy/roundtrip.ardour"
  if ! grep -q "<chunk>" "$work/copy/roundtrip.ardour"; then
    echo "ardour_test: the saved session holds no plug-in state chunk" >&2
    exit 1
  fi
}

# Ardour keeps the LV2 plug-in's port values in the session file and its
# own state (the 44-byte chunk, base64) in a state folder: the chunk must
# hold the values set (8, 3, -12, 0, 1 as doubles) and the bypass word 0.
# An LV2 host owns the ports, so the copy reopens as saved.
lv2_state_and_copy() {
  local state chunk
  state="$(find "$work/session/plugins" -name state.ttl | head -1)"
  chunk="$(sed -n 's:.*VARNOK#state> "\([^"]*\)"^^xsd\:base64Binary.*:\1:p' "$state")"
  if [ "$chunk" != "AAAAAAAAIEAAAAAAAAAIQAAAAAAAACjAAAAAAAAAAAAAAAAAAADwPwAAAAA=" ]; then
    cat "$state"
    echo "ardour_test: the LV2 state chunk '$chunk' does not hold the values set" >&2
    exit 1
  fi
  cp -r "$work/session" "$work/copy"
}

if [ "$kind" = LV2 ]; then lv2_state_and_copy; else vst3_state_and_copy; fi
# The copy as it was made, for a second attempt.
cp -r "$work/copy" "$work/copy.made"
clear_copy() { rm -rf "$work/copy" "$work/export/second.wav"; cp -r "$work/copy.made" "$work/copy"; }
step clear_copy "$here/session_reopen.lua" "$work/vst3" "$work/copy" "$work/export" "$kind" "$name" "${values[@]}"

# What the track played: the recorded take, left and right.
take=("$work"/session/interchange/session/audiofiles/*%L.wav)
sox -M "${take[0]}" "${take[0]/\%L.wav/%R.wav}" "$work/input.wav"
sets=()
for v in "${values[@]}"; do sets+=(--set "$v"); done
"$host" render "$plugin" "$work/input.wav" "$work/expected.wav" "${sets[@]}" --quiet
"$host" render "$plugin" "$work/input.wav" "$work/output0dB.wav" "${sets[@]}" --set Output=0 --quiet

# Skip the first second (smoothing from the plug-in's start, region fades).
status=0
# Ardour's render equals the command-line host's render (of the VST 3
# bundle, which both builds match) with the same values,
"$ratio" "$work/expected.wav" "$work/export/first.wav" 1.0 2.5 1.0 0.02 || status=1
# the Output value of -12 dB sits 12 dB under the same chain at 0 dB,
"$ratio" "$work/output0dB.wav" "$work/export/first.wav" 1.0 2.5 0.251189 0.02 || status=1
# and the reopened session sounds the same as the first one.
"$ratio" "$work/export/first.wav" "$work/export/second.wav" 1.0 2.5 1.0 0.01 || status=1
exit $status
