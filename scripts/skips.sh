#!/usr/bin/env bash
# Reads the tests that did not run from CTest's JUnit file (ctest --output-junit FILE) and fails on
# every one but a skip whose reason is a fact of the machine that no set-up can change, in the wording
# of tests/support/machine_skip.h ("fact of this machine: ..."); those are named with their reasons.
# A skip for anything the set-up provides (Xvfb, OpenGL through Mesa) or a disabled test fails. So does
# a file that is not a whole report: no testsuite with its totals, no complete testcase, a testcase or
# the testsuite left open (a truncated file), or testcases that do not add up to the totals.
#   scripts/skips.sh JUNIT
set -euo pipefail
junit=${1:?usage: scripts/skips.sh JUNIT}
[ -s "$junit" ] || { echo "skips: $junit is missing or empty"; exit 1; }

# One line per test that did not run: "skip" with the first line of the skip's reason, or CTest's
# status with what CTest says of it (a disabled test, a setup that failed); and a "report" line for
# each way the file falls short of a whole report.
awk '
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  function report(what) { printf "report\t%s\n", what }
  # A total of the testsuite tag (which CTest writes over several lines) against the count of testcases.
  function check(name, got,   want) {
    if (!match(suite, "[ \t]" name "=\"[0-9]+\"")) { report("gives no " name " total"); return }
    want = substr(suite, RSTART, RLENGTH); sub(/^[^"]*"/, "", want); sub(/"$/, "", want)
    if (want + 0 != got) report("says " name "=\"" want "\" where its testcases add up to " got)
  }
  /<testsuite([ \t>]|$)/ { in_suite_tag = 1; suites++ }
  in_suite_tag { suite = suite " " $0; if (/>/) in_suite_tag = 0 }
  /<\/testsuite>/ { ended = 1 }
  /<testcase / {
    if (open) left_open++
    open = 1
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    status = $0; sub(/.*status="/, "", status); sub(/".*/, "", status)
    reason = ""; next_is_reason = 0; why = ""; skip = 0
  }
  /<skipped message="/ { why = $0; sub(/.*<skipped message="/, "", why); sub(/".*/, "", why) }
  next_is_reason { reason = $0; next_is_reason = 0; next }
  /: Skipped$/ { next_is_reason = 1; skip = 1 }
  /<\/testcase>/ && open {
    open = 0; complete++; count[status]++
    if (status == "notrun" && skip)
      printf "skip\t%s\t%s\n", unescape(name), reason != "" ? unescape(reason) : "no reason given"
    else if (status != "run" && status != "fail")
      printf "%s\t%s\t%s\n", status, unescape(name), unescape(why)
  }
  END {
    if (suites != 1) report("holds " suites + 0 " testsuites where a report holds one")
    if (complete == 0) report("holds no complete testcase")
    if (open || left_open) report("leaves a testcase open (cut short?)")
    if (suites == 1 && !ended) report("does not close its testsuite (cut short?)")
    if (suites == 1) {
      check("tests", complete + 0)
      check("failures", count["fail"] + 0)
      check("skipped", count["notrun"] + 0)
      check("disabled", count["disabled"] + 0)
    }
  }
' "$junit" | {
  status=0
  while IFS=$'\t' read -r state name reason; do
    if [ "$state" = report ]; then
      echo "skips: $junit is not a whole CTest report: it $name"
      status=1
    elif [ "$state" = skip ] && [[ "$reason" == "fact of this machine: "* ]]; then
      echo "skipped for a fact of this machine: $name: ${reason#fact of this machine: }"
    elif [ "$state" = skip ]; then
      echo "skipped, which fails the run: $name: $reason"
      status=1
    else
      echo "did not run ($state), which fails the run: $name: $reason"
      status=1
    fi
  done
  exit $status
}
