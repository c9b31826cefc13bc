#!/usr/bin/env bash
# The code style check: every C++ source and header of the project against
# its .clang-format (Debian's clang-format). Prints the offending lines and
# fails when any file differs from its formatted form.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
clang-format --style=file --dry-run --Werror "${files[@]}"
echo "style: ${#files[@]} files match .clang-format"
