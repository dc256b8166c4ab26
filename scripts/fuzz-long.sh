#!/usr/bin/env bash
# Fuzzes for as long as asked, to find new faults (the test command's fuzzing is short and fixed, see
# scripts/fuzz.sh). Each target starts from its committed corpus and the working corpus of its earlier
# long runs, goes on after a finding, and keeps every failing input in build-fuzz/findings/TARGET/.
# A finding is mended, then committed to fuzz/seeds/TARGET/ so that every later test run replays it.
#   scripts/fuzz-long.sh TARGET... SECONDS     (TARGET "all": every target; several run at once)
#   FUZZ_BUILD  the fuzz build folder (default build-fuzz; configured and built when missing)
#   FUZZ_JOBS   targets at once (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
[ $# -ge 2 ] || { echo "usage: scripts/fuzz-long.sh TARGET... SECONDS (TARGET all: every target)"; exit 2; }
seconds=${*: -1}
set -- "${@:1:$#-1}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz-long: SECONDS must be a number"; exit 2; }
build=${FUZZ_BUILD:-build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
# Undefined behaviour ends the input as a crash does, so fork mode keeps it as a finding instead of
# losing the message in a child's log.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1"

if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$root
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZERAL_TESTS=OFF -DZERAL_FUZZ=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "$jobs"
build=$(cd "$build" && pwd)

targets=()
if [ "$*" = all ]; then
  while read -r t; do [ -n "$t" ] && targets+=("$t"); done <"$build/fuzz-targets.txt"
else
  targets=("$@")
fi

long_one() {
  local t=$1 bin=$2
  local work="$build/fuzz-long/$t" findings="$build/findings/$t"
  mkdir -p "$work/corpus" "$findings"
  [ -d "fuzz/seeds/$t" ] && cp -r "fuzz/seeds/$t"/. "$work/corpus"/
  # Fork mode goes on after a crash, a timeout or running out of memory, and keeps each input.
  (cd "$work" && "$bin" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$findings/" "$work/corpus" >"$work/log" 2>&1) || true
}

pids=()
running=0
for t in "${targets[@]}"; do
  bin=$(find "$build/fuzz" -type f -executable -name "$t" | head -n 1)
  [ -n "$bin" ] || { echo "fuzz-long: no target $t (see $build/fuzz-targets.txt)"; exit 2; }
  echo "fuzz-long: $t for ${seconds}s"
  long_one "$t" "$bin" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
for p in "${pids[@]}"; do wait "$p" || true; done

found=0
for t in "${targets[@]}"; do
  shopt -s nullglob
  files=("$build/findings/$t"/*)
  shopt -u nullglob
  if [ ${#files[@]} -eq 0 ]; then
    echo "fuzz-long: $t: no finding ($(grep -Eo 'exec/s:? [0-9]+' "$build/fuzz-long/$t/log" | tail -n 1))"
    continue
  fi
  found=1
  echo "fuzz-long: $t: ${#files[@]} failing inputs in $build/findings/$t/ (log: $build/fuzz-long/$t/log)"
  echo "  reproduce: $(find "$build/fuzz" -type f -executable -name "$t" | head -n 1) FILE"
  echo "  once mended: cp $build/findings/$t/* fuzz/seeds/$t/ && git add fuzz/seeds/$t"
done
exit $found
