#!/usr/bin/env bash
# Reads the tests that did not run from CTest's JUnit file (ctest --output-junit FILE) and fails on
# every one but a skip whose reason is a fact of the machine that no set-up can change, in the wording
# of tests/support/machine_skip.h ("fact of this machine: ..."); those are named with their reasons.
# A skip for anything the set-up provides (Xvfb, OpenGL through Mesa) or a disabled test fails.
#   scripts/skips.sh JUNIT
set -euo pipefail
junit=${1:?usage: scripts/skips.sh JUNIT}
[ -s "$junit" ] || { echo "skips: $junit is missing or empty"; exit 1; }

# One line per test that did not run: "skip" with the first line of the skip's reason, or CTest's
# status with what CTest says of it (a disabled test, a setup that failed).
awk '
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    status = $0; sub(/.*status="/, "", status); sub(/".*/, "", status)
    reason = ""; next_is_reason = 0; why = ""; skip = 0
  }
  /<skipped message="/ { why = $0; sub(/.*<skipped message="/, "", why); sub(/".*/, "", why) }
  next_is_reason { reason = $0; next_is_reason = 0; next }
  /: Skipped$/ { next_is_reason = 1; skip = 1 }
  /<\/testcase>/ {
    if (status == "notrun" && skip)
      printf "skip\t%s\t%s\n", unescape(name), reason != "" ? unescape(reason) : "no reason given"
    else if (status != "run" && status != "fail")
      printf "%s\t%s\t%s\n", status, unescape(name), unescape(why)
  }
' "$junit" | {
  status=0
  while IFS=$'\t' read -r state name reason; do
    if [ "$state" = skip ] && [[ "$reason" == "fact of this machine: "* ]]; then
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
