#!/usr/bin/env bash
# Formats every C++ source of the project (the .inc files that sources include among them) with
# .clang-format; --check only reports.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.cc' '*.inc' | grep -v '^build' || true)
[ -n "$files" ] || exit 0
if [ "${1:-}" = "--check" ]; then
  echo "$files" | xargs clang-format --dry-run --Werror
else
  echo "$files" | xargs clang-format -i
fi
