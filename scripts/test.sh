#!/usr/bin/env bash
# Builds everything and runs every test, with the same result on every run and from the repository
# alone: formatting, the layers' includes (scripts/check-layers.sh), unit and end-to-end tests under
# the address and undefined-behaviour sanitizers (a test that skips fails, unless its reason is a fact
# of the machine, which the summary names), each fuzz target's committed corpus and a fixed-seed run
# (scripts/fuzz.sh), and one short pass of each benchmark (a benchmark that reports an error or skips
# fails). The fuzzing and the benchmarks run beside the tests; each phase says how long the run has
# taken so far.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
start=$(date +%s)

scripts/setup.sh

# ccache, where present, keeps a second run short, and a clone in another folder shares what a
# build elsewhere put in it: paths under the root are hashed relative to it, and the debug builds'
# working folder not at all.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
elapsed() { echo "$(($(date +%s) - start)) s so far"; }

echo "== format"
scripts/format.sh --check

echo "== layers"
scripts/check-layers.sh

echo "== release build (player, tools, benchmarks; $(elapsed))"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERAL_WERROR=ON -DZERAL_TESTS=OFF -DZERAL_BENCH=ON \
  "${launcher[@]}" >/dev/null
cmake --build build -j "$jobs"

# The benchmarks' one short pass checks that each still measures (a benchmark that reports an error
# or skips fails), not how fast: it runs beside the other builds and the tests, one benchmark at a
# time, and its result is told at the end.
bench_pass() {
  mkdir -p build/bench-out
  for b in $(find build/bench -type f -executable -name 'bench_*' | sort); do
    name=$(basename "$b")
    json="build/bench-out/$name.json"
    if ! "$b" --benchmark_min_time=0.01 --benchmark_out="$json" --benchmark_out_format=json \
      >"build/bench-out/$name.log" 2>&1; then
      cat "build/bench-out/$name.log"
      echo "benchmark failed: $b"
      return 1
    fi
    # A benchmark that could not measure reports an error or a skip and still exits 0.
    if grep -Eq '"error_occurred": *true|"skipped": *(true|[1-9"])' "$json" || ! grep -q '"name":' "$json"; then
      cat "build/bench-out/$name.log"
      echo "benchmark reported an error or skipped: $b ($json)"
      return 1
    fi
    echo "bench: $name ok"
  done
}
rm -rf build/bench-out
bench_pass >build/bench-pass.log 2>&1 &
bench_pid=$!
# A build or a check that fails ends the run: what still runs beside it goes too.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

# The fuzz build goes beside the sanitizer build: each ends in links that leave cores idle.
echo "== sanitizer build (tests) and fuzz build ($(elapsed))"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZERAL_TESTS=OFF -DZERAL_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$jobs" >build-fuzz/build.log 2>&1 &
fuzz_build_pid=$!
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZERAL_WERROR=ON -DZERAL_SANITIZE=ON \
  "${launcher[@]}" >/dev/null
cmake --build build-test -j "$jobs"
if ! wait "$fuzz_build_pid"; then
  cat build-fuzz/build.log
  echo "the fuzz build failed"
  exit 1
fi
echo "fuzz build: $(tail -n 1 build-fuzz/build.log)"

# The fixed-seed fuzzing (deterministic: the same executions whatever the load) runs beside the tests.
echo "== fuzzing (each target's corpus, then a fixed-seed run) and tests ($(elapsed))"
scripts/fuzz.sh build-fuzz >build-fuzz/fuzz-pass.log 2>&1 &
fuzz_pid=$!

status=0
(
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  cd build-test
  rm -f junit.xml
  ctest --output-on-failure -j "$jobs" --timeout 600 --no-tests=error --output-junit junit.xml 2>&1 | tee ctest.log
) || status=1

echo "== fuzzing ($(elapsed))"
wait "$fuzz_pid" || status=1
cat build-fuzz/fuzz-pass.log
echo "== benchmarks (one short pass each; $(elapsed))"
wait "$bench_pid" || status=1
cat build/bench-pass.log
# The tests' summary once more: the tests that failed, each test that did not run with its reason (a
# skip fails the run unless its reason is a fact of the machine: scripts/skips.sh), and CTest's count
# as the last line.
echo "== tests ($(elapsed))"
sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' build-test/ctest.log
scripts/skips.sh build-test/junit.xml || status=1
grep -h '^Total Test time' build-test/ctest.log || true
grep -hE '% tests passed|No tests were found' build-test/ctest.log || echo "tests: CTest gave no count"
exit $status
