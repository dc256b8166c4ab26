#!/usr/bin/env bash
# Runs the demo under valgrind (memcheck) in a virtual X server for a while, ends it with SIGTERM through
# its orderly shutdown, and fails on any memory error or leak: on demand, not part of the test command
# (the tests already run under the address and undefined-behaviour sanitizers). Leaks that system
# libraries keep for the life of the process are suppressed by scripts/valgrind-demo.supp; a new one is
# reported with its suppression in the log, to be added there once it is known not to be ours.
#   scripts/valgrind-demo.sh [SECONDS]   how long the demo runs (default 30)
# It builds the player and the demo as scripts/demo.sh does (build/, build/demo) and runs a copy of the
# demo without its movie (build/valgrind-demo, no Movie folder: the movie is skipped as a missing one
# is): FFmpeg's libraries, loaded at the first movie, pull in codec libraries whose start-up code uses
# instructions valgrind cannot run. It draws in software (tools/config). The log is build/valgrind-demo.log. The exit status is valgrind's:
# 0 clean, 3 an error or a leak.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "valgrind-demo: SECONDS must be a number"; exit 2; }
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERAL_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
demo/build.sh build build/demo
game=build/valgrind-demo
rm -rf "$game"
cp -a build/demo "$game"
rm -rf "$game/Movie"
# Software drawing: the accelerated back-end would run Mesa's compiled shaders under valgrind, and its
# first start would wait for the notice to be answered.
build/tools/configtool "$game" software

# A runtime folder of its own, private as a session's is, for the player's single-instance lock: a
# copy of the demo that already runs elsewhere on the machine holds the lock of the shared one.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/valgrind-demo.XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

log=build/valgrind-demo.log
status=0
# SIGTERM after SECONDS (the player writes its files and ends); valgrind's leak check comes after it.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  timeout --preserve-status -s TERM -k 600 "$seconds" \
  env XDG_RUNTIME_DIR="$runtime" \
  valgrind --error-exitcode=3 --num-callers=40 --leak-check=full --show-leak-kinds=definite,possible \
  --errors-for-leak-kinds=definite,possible --suppressions=scripts/valgrind-demo.supp \
  --gen-suppressions=all --log-file="$log" "$game/game" || status=$?
grep -E "ERROR SUMMARY|definitely lost|possibly lost" "$log" || true
if [ "$status" -eq 0 ]; then
  echo "valgrind-demo: clean (log: $log)"
else
  echo "valgrind-demo: exit status $status (log: $log)"
fi
exit "$status"
