#!/usr/bin/env bash
# Checks that each layer includes only the layers below it, as its library links only those:
#   platform < engine < game/data < game/script < scene/core < scene/* < menu < game/controller
# The scene libraries stand in one order among themselves too: script_object and visual over core,
# transition over visual, text over script_object and visual, audio over text (the music title is a
# text). Prints each include that reaches up and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder pattern | include prefixes it must not name
rules=(
  "platform/|engine/ game/ scene/ menu/"
  "engine/|game/ scene/ menu/"
  "game/data/|game/script/ game/controller/ scene/ menu/"
  "game/script/|game/controller/ scene/ menu/"
  "scene/core/|game/controller/ menu/ scene/audio/ scene/script_object/ scene/visual/ scene/transition/ scene/text/"
  "scene/script_object/|game/controller/ menu/ scene/visual/ scene/transition/ scene/text/ scene/audio/"
  "scene/visual/|game/controller/ menu/ scene/script_object/ scene/transition/ scene/text/ scene/audio/"
  "scene/transition/|game/controller/ menu/ scene/script_object/ scene/text/ scene/audio/"
  "scene/text/|game/controller/ menu/ scene/transition/ scene/audio/"
  "scene/audio/|game/controller/ menu/ scene/transition/"
  "menu/|game/controller/"
)

status=0
for rule in "${rules[@]}"; do
  folder=${rule%%|*}
  for prefix in ${rule#*|}; do
    hits=$(git ls-files -co --exclude-standard -- "$folder" | grep -E '\.(cpp|h|inc)$' |
      xargs -r grep -nE "^\s*#\s*include\s+\"$prefix" || true)
    if [ -n "$hits" ]; then
      echo "$hits" | sed "s|\$|   (a file of $folder includes $prefix)|"
      status=1
    fi
  done
done
if [ $status -ne 0 ]; then
  echo "layers: a file includes a header of a layer above its own"
else
  echo "layers: every include points down"
fi
exit $status
