#!/usr/bin/env bash
# cmake/leak_suppressions.cmake on lists of its own: a list of comments, blank lines and suppressions
# becomes the checker's function with exactly those suppressions; a line that is neither stops it,
# naming the line's number and the line, where a filter would leave it out without a word.
#   leak_suppressions_test.sh CMAKE SCRIPT REAL_LIST
set -euo pipefail
cmake=$1 script=$2 real=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

run() {  # list text -> status; the output in $work/out, the source in $work/out.cpp
  printf '%s' "$1" >"$work/list.supp"
  rm -f "$work/out.cpp"
  "$cmake" -DZERAL_LEAK_SUPPRESSIONS="$work/list.supp" -DZERAL_LEAK_SOURCE="$work/out.cpp" -P "$script" \
    >"$work/out" 2>&1
}

good=$'# a comment; with a semicolon\n\nleak:XML_ParseBuffer\n#leak:not_this\nleak:_dbus_read\n'
if ! run "$good"; then
  echo "a good list stopped: $(cat "$work/out")"
  failed=1
elif [ "$(grep -o '"leak:[^"]*' "$work/out.cpp" | tr '\n' ' ')" != '"leak:XML_ParseBuffer\n "leak:_dbus_read\n ' ]; then
  echo "a good list gave the wrong suppressions: $(cat "$work/out.cpp")"
  failed=1
fi

# Each bad line stands third, after a comment and a good line.
bad=('leak: XML_ParseBuffer' 'lek:XML_ParseBuffer' 'leak:a"b' 'leak:a;b' 'leak:a\b' ' leak:a' 'leak:' 'XML_ParseBuffer')
for line in "${bad[@]}"; do
  if run $'# comment\nleak:_dbus_read\n'"$line"$'\n'; then
    echo "a list with the line '$line' was taken: $(cat "$work/out.cpp")"
    failed=1
  # CMake folds a long message over lines: the words are compared with their spaces folded.
  elif said=$(tr -s ' \n' '  ' <"$work/out") && [[ "$said" != *"list.supp:3: neither a comment nor a suppression"* ||
    "$said" != *"$(printf ': %s' "$line" | tr -s ' ')"* ]]; then
    echo "the line '$line' stopped it without its number and text: $(cat "$work/out")"
    failed=1
  fi
done

# The project's own list is taken whole.
if ! "$cmake" -DZERAL_LEAK_SUPPRESSIONS="$real" -DZERAL_LEAK_SOURCE="$work/real.cpp" -P "$script" >"$work/out" 2>&1; then
  echo "the project's list stopped: $(cat "$work/out")"
  failed=1
fi
[ "$failed" = 0 ] && echo "every list was read as it should be"
exit "$failed"
