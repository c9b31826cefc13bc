#!/usr/bin/env bash
# Runs the README's test command (CI=true bash .ci/run) N times, each time in
# a fresh clone of one commit, to show that it passes every time and not by
# chance. Prints one line per run as it ends: its number, its conditions, its
# wall time and its result; every run's output is kept in a log.
#
#   scripts/soak.sh N [options]
#     --commit REV       the commit to test (default: HEAD of this checkout)
#     --parallel P       up to P runs at once (default 1)
#     --load-runs LIST   runs made under a heavy load (e.g. 1-5 or 1,3,5): a
#                        parallel build of the project in another clone,
#                        started again and again until those runs have ended
#     --load-jobs J      that build's parallel jobs (default: nproc)
#     --pin-runs LIST    runs pinned to the CPUs of --pin-cpus (taskset)
#     --pin-cpus CPUS    default 0,1
#     --cpus CPUS        every run not in --pin-runs pinned to these CPUs
#                        (default: not pinned)
#     --out DIR          clones and logs go here (default: a new folder
#                        under ${TMPDIR:-/tmp})
#     --keep             keep the clones (the logs are always kept)
#
# The runs under load come first, with the load running, then the others.
# The test command sees the CPUs it is pinned to (nproc), so a run pinned to
# two CPUs also builds and tests with two jobs. Each run has an empty HOME of
# its own; what the run leaves in it is listed (the tests must leave nothing).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(git -C "$here" rev-parse --show-toplevel)"

usage() {
  sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed -e '$d' -e 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -ge 1 ] || usage
runs="$1"
shift
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || usage
commit=HEAD parallel=1 load_runs="" load_jobs="$(nproc)" pin_runs="" pin_cpus=0,1 cpus="" out="" keep=no
while [ $# -gt 0 ]; do
  case "$1" in
    --commit) commit="$2"; shift 2 ;;
    --parallel) parallel="$2"; shift 2 ;;
    --load-runs) load_runs="$2"; shift 2 ;;
    --load-jobs) load_jobs="$2"; shift 2 ;;
    --pin-runs) pin_runs="$2"; shift 2 ;;
    --pin-cpus) pin_cpus="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --keep) keep=yes; shift ;;
    *) usage ;;
  esac
done
[[ "$parallel" =~ ^[1-9][0-9]*$ ]] || usage

# The numbers 1..runs that LIST (a,b-c,...) names.
expand() {
  local part from to n
  local -a parts
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    [ -n "$part" ] || continue
    from="${part%-*}" to="${part#*-}"
    if ! [[ "$from" =~ ^[0-9]+$ && "$to" =~ ^[0-9]+$ ]] || [ "$to" -gt "$runs" ] || [ "$from" -lt 1 ]; then
      echo "soak: '$part' is not a run number or range within 1-$runs" >&2
      exit 2
    fi
    for ((n = from; n <= to; n++)); do echo "$n"; done
  done
}
declare -A loaded=() pinned=()
numbers="$(expand "$load_runs")" || exit 2
for n in $numbers; do loaded[$n]=1; done
numbers="$(expand "$pin_runs")" || exit 2
for n in $numbers; do pinned[$n]=1; done

sha="$(git -C "$repo" rev-parse --verify "$commit^{commit}")"
if [ -z "$out" ]; then out="$(mktemp -d "${TMPDIR:-/tmp}/varnok-soak.XXXXXX")"; fi
mkdir -p "$out/logs"
out="$(cd "$out" && pwd)"

# A fresh clone of the commit, as a new contributor gets it.
clone() {
  rm -rf "$1"
  git init -q "$1"
  git -C "$1" fetch -q --no-tags "$repo" "$sha"
  git -C "$1" checkout -q --detach FETCH_HEAD
}

# Everything a run or the load started lives in its own process group
# (setsid), ended by that group's id. Wine's server leaves the group: it is
# ended through its prefix.
declare -A run_group=()
load_group=""
end_group() {
  kill -TERM -- "-$1" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 -- "-$1" 2>/dev/null || return 0
    sleep 0.2
  done
  kill -KILL -- "-$1" 2>/dev/null || true
}
end_wine() {
  if [ -d "$1/build/windows/wineprefix" ]; then
    WINEPREFIX="$1/build/windows/wineprefix" wineserver -k 2>/dev/null || true
  fi
}
stop_load() {
  if [ -n "$load_group" ]; then
    end_group "$load_group"
    load_group=""
  fi
}
cleanup() {
  local n
  stop_load
  for n in "${!run_group[@]}"; do
    end_group "${run_group[$n]}"
    end_wine "$out/run-$n"
  done
  wait 2>/dev/null || true
  if [ "$keep" = no ]; then rm -rf "$out"/run-* "$out"/home-* "$out/load"; fi
  echo "soak: logs in $out/logs"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_load() {
  clone "$out/load"
  # A non-login loop in its own group: configure, build everything, wipe,
  # again, until it is ended.
  setsid bash -c '
    cd "$1"
    while :; do
      rm -rf build/load
      cmake -S . -B build/load -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null 2>&1 &&
        cmake --build build/load -j"$2" >/dev/null 2>&1 || sleep 1
    done' load "$out/load" "$load_jobs" </dev/null >"$out/logs/load.log" 2>&1 &
  load_group=$!
}

conditions() {
  local c=load=no
  if [ -n "${loaded[$1]:-}" ]; then c=load=yes; fi
  if [ -n "${pinned[$1]:-}" ]; then
    c+=" cpus=$pin_cpus"
  elif [ -n "$cpus" ]; then
    c+=" cpus=$cpus"
  else
    c+=" cpus=all"
  fi
  echo "$c parallel=$parallel"
}

# Starts run n in the background; its result (exit code, seconds) lands in
# logs/run-n.result.
start_run() {
  local n="$1" dir="$out/run-$1" home="$out/home-$1" log="$out/logs/run-$1.log"
  local -a command=(env "HOME=$home" CI=true bash .ci/run)
  if [ -n "${pinned[$n]:-}" ]; then
    command=(taskset -c "$pin_cpus" "${command[@]}")
  elif [ -n "$cpus" ]; then
    command=(taskset -c "$cpus" "${command[@]}")
  fi
  clone "$dir"
  rm -rf "$home"
  mkdir -p "$home"
  echo "soak: run $n ($(conditions "$n")) started $(date -u +%H:%M:%S)" >"$log"
  local start
  start="$(date +%s)"
  (cd "$dir" && exec setsid "${command[@]}") </dev/null >>"$log" 2>&1 &
  run_group[$n]=$!
  echo "$start" >"$out/logs/run-$n.start"
}

declare -A finished=()
passed=0
report() {
  local n="$1" rc="$2" start end minutes seconds result left
  start="$(cat "$out/logs/run-$n.start")"
  end="$(date +%s)"
  minutes=$(((end - start) / 60)) seconds=$(((end - start) % 60))
  if [ "$rc" -eq 0 ]; then
    result=PASS
    passed=$((passed + 1))
  else
    # Where it stopped: the last stage header and the first failure lines.
    result="FAIL (exit $rc; in $(grep -E '^== .* ==$' "$out/logs/run-$n.log" | tail -1 || true))"
  fi
  left="$(cd "$out/home-$n" && find . -mindepth 1 | sed 's:^\./::' | sort)"
  if [ -n "$left" ]; then
    echo "$left" >"$out/logs/run-$n.home"
    left="home: $(wc -l <<<"$left") entries left (logs/run-$n.home)"
  else
    left="home: clean"
  fi
  printf 'run %2d  %-38s %3dm%02ds  %s  %s  %s\n' "$n" "$(conditions "$n")" "$minutes" "$seconds" "$result" "$left" \
    "logs/run-$n.log"
  echo "run $n: exit $rc, $((end - start)) s" >>"$out/logs/run-$n.log"
  finished[$n]=1
  end_wine "$out/run-$n"
  unset "run_group[$n]"
  if [ "$keep" = no ]; then rm -rf "$out/run-$n" "$out/home-$n"; fi
}

# Runs the numbers given, at most `parallel` at once.
run_all() {
  local n pid rc
  local -a queue=("$@")
  local -A by_pid=()
  while [ ${#queue[@]} -gt 0 ] || [ ${#by_pid[@]} -gt 0 ]; do
    while [ ${#queue[@]} -gt 0 ] && [ ${#by_pid[@]} -lt "$parallel" ]; do
      start_run "${queue[0]}"
      by_pid[${run_group[${queue[0]}]}]="${queue[0]}"
      queue=("${queue[@]:1}")
    done
    rc=0
    wait -n -p pid "${!by_pid[@]}" || rc=$?
    report "${by_pid[$pid]}" "$rc"
    unset "by_pid[$pid]"
  done
}

echo "soak: $runs runs of $(git -C "$repo" log -1 --format='%h %s' "$sha" | cut -c1-70)"
echo "soak: clones and logs in $out"
under_load=() quiet=()
for ((n = 1; n <= runs; n++)); do
  if [ -n "${loaded[$n]:-}" ]; then under_load+=("$n"); else quiet+=("$n"); fi
done
if [ ${#under_load[@]} -gt 0 ]; then
  start_load
  echo "soak: load: the project built with -j$load_jobs over and over in $out/load"
  run_all "${under_load[@]}"
  stop_load
fi
if [ ${#quiet[@]} -gt 0 ]; then run_all "${quiet[@]}"; fi
echo "soak: $passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
