#!/usr/bin/env bash
# Reads CTest's log of a run (build/test/Testing/Temporary/LastTest.log) and
# prints what a green line alone does not show: every skipped test function
# with its reason, and each thing a test found missing ("missing: <what>;
# <what>. ...", see tests/support/TestNeeds.h) with the tests that needed it.
set -euo pipefail
log=${1:?usage: testsummary.sh <LastTest.log>}
if [[ ! -f "$log" ]]; then
  echo "No test log at $log: no test ran."
  exit 0
fi
awk '
  # "12/300 Test: e2e/tst_conversions" opens the record of one test.
  /^[0-9]+\/[0-9]+ Test: / { test = $3; next }
  /^SKIP   : / {
    line = substr($0, 10)
    skips[++skipped] = test "  " line
  }
  /^(FAIL!  |SKIP   ): .* missing: / {
    what = $0
    sub(/^.* missing: /, "", what)
    sub(/\. .*$/, "", what)
    n = split(what, items, "; ")
    for (i = 1; i <= n; ++i) {
      if (!(items[i] in needers))
        order[++kinds] = items[i]
      if (index(" " needers[items[i]] " ", " " test " ") == 0)
        needers[items[i]] = needers[items[i]] (needers[items[i]] == "" ? "" : " ") test
    }
  }
  END {
    # A skip that a missing need caused is listed here and with the need.
    printf "Skipped test functions: %d\n", skipped
    for (i = 1; i <= skipped; ++i)
      print "  " skips[i]
    if (kinds) {
      print "Missing on this machine, with the tests that needed it:"
      for (i = 1; i <= kinds; ++i)
        print "  " order[i] ": " needers[order[i]]
    }
  }
' "$log"
