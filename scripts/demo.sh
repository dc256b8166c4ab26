#!/usr/bin/env bash
# Builds the player and the content tools, then builds the demo game's content into build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERAL_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
if [ -x demo/build.sh ]; then
  demo/build.sh build build/demo
fi
if [ -x build/game ] && [ -d build/demo ]; then
  cd build/demo && exec ../game
else
  echo "demo: the player is not built yet; the demo content that exists is in build/demo"
fi
