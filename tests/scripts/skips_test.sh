#!/usr/bin/env bash
# scripts/skips.sh on reports of a small CTest project of its own (a test that passes, one that skips
# for a fact of the machine), whole and spoilt: the script passes the whole one and names its skip, and
# fails each spoilt one, saying why.
#   skips_test.sh SKIPS_SCRIPT CMAKE CTEST
set -euo pipefail
skips=$1 cmake=$2 ctest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(report NONE)
enable_testing()
add_test(NAME Passes COMMAND sh -c "echo passed")
add_test(NAME SkipsForTheMachine COMMAND sh -c
  "echo '[  SKIPPED ] one'; echo 'case.cpp:1: Skipped'; echo 'fact of this machine: no such device'")
set_tests_properties(SkipsForTheMachine PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED")
CMAKE
"$cmake" -S "$work/project" -B "$work/build" >/dev/null
(cd "$work/build" && "$ctest" --output-junit "$work/whole.xml" >/dev/null) || true
whole=$(cat "$work/whole.xml")
grep -q 'status="notrun"' <<<"$whole" || { echo "the project's skip did not skip: $whole"; exit 1; }

# The report with its first occurrence of $2 replaced by $3.
spoilt() { local text=$1; printf '%s\n' "${text/"$2"/"$3"}"; }
first_case="${whole%%</testcase>*}</testcase>"

# name | expected status | a line the script must print | the report
failures=0
check() {
  local name=$1 want=$2 said=$3 report=$4 out status=0
  printf '%s' "$report" >"$work/$name.xml"
  out=$("$skips" "$work/$name.xml" 2>&1) || status=$?
  if [ "$status" -ne "$want" ] || ! grep -qF -- "$said" <<<"$out"; then
    echo "FAIL $name: status $status (wanted $want), wanted a line with: $said"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}
check whole 0 "skipped for a fact of this machine: SkipsForTheMachine: no such device" "$whole"
check cut-in-a-testcase 1 "leaves a testcase open" "${whole:0:$((${#first_case} + 60))}"
check cut-after-a-testcase 1 "does not close its testsuite" "$first_case"
check foreign 1 "holds no complete testcase" '<?xml version="1.0"?><html><body>report</body></html>'
check no-testcase 1 "holds no complete testcase" \
  "$(printf '<testsuite name="x"\n\ttests="0"\n\tfailures="0"\n\tdisabled="0"\n\tskipped="0"\n\t>\n</testsuite>')"
check more-tests-than-testcases 1 'says tests="3" where its testcases add up to 2' \
  "$(spoilt "$whole" 'tests="2"' 'tests="3"')"
check fewer-skipped-than-testcases 1 'says skipped="0" where its testcases add up to 1' \
  "$(spoilt "$whole" 'skipped="1"' 'skipped="0"')"
check more-disabled-than-testcases 1 'says disabled="1" where its testcases add up to 0' \
  "$(spoilt "$whole" 'disabled="0"' 'disabled="1"')"
check more-failures-than-testcases 1 'says failures="1" where its testcases add up to 0' \
  "$(spoilt "$whole" 'failures="0"' 'failures="1"')"
check no-total 1 "gives no skipped total" "$(spoilt "$whole" 'skipped="1"' '')"
check skip-for-the-set-up 1 "skipped, which fails the run: SkipsForTheMachine: Xvfb cannot start here" \
  "$(spoilt "$whole" 'fact of this machine: no such device' 'Xvfb cannot start here')"
[ "$failures" -eq 0 ] || exit 1
echo "skips.sh: every case as expected"
