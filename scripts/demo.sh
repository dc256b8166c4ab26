#!/usr/bin/env bash
# Builds the player and the content tools, builds the demo game into build/demo and starts the player
# on it: in a window when a display exists, headless (SDL's dummy drivers) otherwise. Ctrl+C (or any
# SIGINT or SIGTERM) ends the player through its orderly shutdown.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERAL_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
demo/build.sh build build/demo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display; the player runs headless until Ctrl+C"
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
fi
# The player is linked into the game's folder, which is therefore its program folder.
exec build/demo/game
