#!/usr/bin/env bash
# Installs what is missing, builds the test build (with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test with CTest. A test that
# lacks something the project provides (a tool, Xvfb, the icon theme, the
# program) fails and names it; the run closes with the skipped test functions
# and their reasons, and with what was missing and which tests needed it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"

build="$root/build/test"
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DVIDRAX_TESTS=ON -DVIDRAX_SANITIZE=ON -DVIDRAX_SHARED=ON >/dev/null
cmake --build "$build" -j "$jobs"

log="$build/Testing/Temporary/LastTest.log"
console="$build/Testing/Temporary/LastConsole.log"
rm -f "$log"
mkdir -p "$(dirname "$console")"
# The whole output of every test stays in the log, also of those that
# passed: the summary below reads their skips from it.
status=0
# One test more than there are cores: many tests spend part of their time
# waiting for a tool's time-out or a stalled run to be noticed, and the extra
# test uses the core they leave idle.
ctest --test-dir "$build" --output-on-failure -j "$((jobs + 1))" --test-output-size-passed 10000000 "$@" \
  | tee "$console" || status=$?

bash "$root/scripts/testsummary.sh" "$log"

# CTest's own closing line stays the run's last one.
closing=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$console" | tail -n 1 || true)
[[ -n "$closing" ]] && echo "$closing"
exit "$status"
