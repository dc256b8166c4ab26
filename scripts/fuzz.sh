#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds, several at a time; any finding fails.
#   scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-30}
list="$build/fuzz-targets.txt"
[ -f "$list" ] || { echo "fuzz: no targets"; exit 0; }
out="$(cd "$build" && pwd)/fuzz-out"  # absolute: each target runs inside it
rm -rf "$out"; mkdir -p "$out"

targets=()
while read -r t; do [ -n "$t" ] && targets+=("$t"); done < "$list"
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }

pids=(); names=()
running=0
max=$(nproc)
for t in "${targets[@]}"; do
  bin=$(find "$build/fuzz" -type f -executable -name "$t" | head -n 1)
  [ -n "$bin" ] || { echo "fuzz: $t was not built"; exit 1; }
  corpus="$out/$t.corpus"; mkdir -p "$corpus"
  seeds="$(dirname "$0")/../fuzz/seeds/$t"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/ 2>/dev/null || true
  ( cd "$out" && "$OLDPWD/$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$out/$t-" "$corpus" >"$out/$t.log" 2>&1 ) &
  pids+=($!); names+=("$t")
  running=$((running + 1))
  if [ "$running" -ge "$max" ]; then wait -n || true; running=$((running - 1)); fi
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} ok ($(grep -Eo 'Done [0-9]+ runs' "$out/${names[$i]}.log" | tail -n 1))"
  else
    echo "fuzz: ${names[$i]} FOUND A FAULT"; tail -n 40 "$out/${names[$i]}.log"; failed=1
  fi
done
exit $failed
