#!/usr/bin/env bash
# Formats every C++ source of the project with .clang-format; --check only reports.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.cc' | grep -v '^build' || true)
[ -n "$files" ] || exit 0
if [ "${1:-}" = "--check" ]; then
  echo "$files" | xargs clang-format --dry-run --Werror
else
  echo "$files" | xargs clang-format -i
fi
