#!/usr/bin/env bash
# Builds everything and runs every test, with the same result on every run and from the repository
# alone: formatting, the layers' includes (scripts/check-layers.sh), unit and end-to-end tests under the address and undefined-behaviour sanitizers,
# each fuzz target's committed corpus and a fixed-seed run (scripts/fuzz.sh), and one short pass of
# each benchmark (a benchmark that reports an error or skips fails).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
start=$(date +%s)

scripts/setup.sh

# ccache, where present, keeps a second run short.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "== format"
scripts/format.sh --check

echo "== layers"
scripts/check-layers.sh

echo "== release build (player, tools, benchmarks)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERAL_WERROR=ON -DZERAL_TESTS=OFF -DZERAL_BENCH=ON \
  "${launcher[@]}" >/dev/null
cmake --build build -j "$jobs"

echo "== sanitizer build (tests)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZERAL_WERROR=ON -DZERAL_SANITIZE=ON \
  "${launcher[@]}" >/dev/null
cmake --build build-test -j "$jobs"

echo "== fuzz build"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZERAL_TESTS=OFF -DZERAL_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$jobs"

echo "== benchmarks (one short pass each)"
mkdir -p build/bench-out
for b in $(find build/bench -type f -executable -name 'bench_*' | sort); do
  name=$(basename "$b")
  json="build/bench-out/$name.json"
  if ! "$b" --benchmark_min_time=0.01 --benchmark_out="$json" --benchmark_out_format=json \
    >"build/bench-out/$name.log" 2>&1; then
    cat "build/bench-out/$name.log"
    echo "benchmark failed: $b"
    exit 1
  fi
  # A benchmark that could not measure reports an error or a skip and still exits 0.
  if grep -Eq '"error_occurred": *true|"skipped": *(true|[1-9"])' "$json" || ! grep -q '"name":' "$json"; then
    cat "build/bench-out/$name.log"
    echo "benchmark reported an error or skipped: $b ($json)"
    exit 1
  fi
  echo "bench: $name ok"
done

echo "== fuzzing (each target's corpus, then a fixed-seed run)"
scripts/fuzz.sh build-fuzz

echo "== tests ($(($(date +%s) - start)) s so far)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd build-test
ctest --output-on-failure -j "$jobs" --timeout 600
