#!/usr/bin/env bash
# Set-up plus every benchmark: an optimised build in build/bench, then each
# bench_* program found under build/bench/bench/ (every lane's), in name order.
# Extra arguments go to every program, e.g. --benchmark_min_time=1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVARNOK_TESTS=OFF -DVARNOK_BENCH=ON >/dev/null
cmake --build build/bench -j"$(nproc)"

mapfile -t programs < <(find build/bench/bench -type f -name 'bench_*' -perm -u+x | sort)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "bench: no benchmark programs found under build/bench/bench" >&2
  exit 1
fi
for program in "${programs[@]}"; do
  echo "== ${program#build/bench/} =="
  "$program" "$@"
done
