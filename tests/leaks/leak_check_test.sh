#!/usr/bin/env bash
# The leak check of the sanitized programs: the probe's run through the glyph fonts passes, with the
# leak of fontconfig's own parser suppressed (so it was seen, and named by its frame), and its run that
# forgets a fontconfig pattern and a character set fails with both named.
#   leak_check_test.sh PROBE
set -uo pipefail
probe=$1
failures=0
fail() {
  echo "FAIL: $1"
  sed 's/^/    /' <<<"$2"
  failures=$((failures + 1))
}

out=$(LSAN_OPTIONS=exitcode=23 "$probe" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "the run that forgets nothing ends with status $status" "$out"
grep -q "XML_ParseBuffer" <<<"$out" || fail "the parser's own leak is not among the suppressions used" "$out"

out=$(LSAN_OPTIONS=exitcode=23 "$probe" forget 2>&1)
status=$?
[ "$status" -eq 23 ] || fail "the run that forgets a pattern and a character set ends with status $status" "$out"
for made in FcPatternCreate FcCharSetCreate; do
  grep -q "in $made " <<<"$out" || fail "the leak report does not name $made" "$out"
done

[ "$failures" -eq 0 ] || exit 1
echo "leak check: our forgotten objects are reported, the libraries' own leaks are not"
