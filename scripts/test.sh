#!/usr/bin/env bash
# Builds everything from scratch and runs every test: formatting, unit and end-to-end tests under the
# address and undefined-behaviour sanitizers, each fuzz target briefly, and each benchmark once.
#   FUZZ_SECONDS  seconds per fuzz target (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

scripts/setup.sh

echo "== format"
scripts/format.sh --check

echo "== release build (player, tools, benchmarks)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERAL_WERROR=ON -DZERAL_TESTS=OFF -DZERAL_BENCH=ON >/dev/null
cmake --build build -j "$jobs"

echo "== sanitizer build (tests)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZERAL_WERROR=ON -DZERAL_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"

echo "== fuzz build"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZERAL_TESTS=OFF -DZERAL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"

echo "== benchmarks (one short pass each)"
for b in $(find build/bench -type f -executable -name 'bench_*' | sort); do
  "$b" --benchmark_min_time=0.01 >/dev/null || { echo "benchmark failed: $b"; exit 1; }
done

echo "== fuzzing (${fuzz_seconds}s each)"
scripts/fuzz.sh build-fuzz "$fuzz_seconds"

echo "== tests"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd build-test
ctest --output-on-failure -j "$jobs" --timeout 600
