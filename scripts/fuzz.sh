#!/usr/bin/env bash
# The fuzz part of the test command, with the same result on every run: each target of a fuzz build
# first replays its committed corpus (fuzz/seeds/TARGET/: the seeds and every past finding, kept as
# regression inputs), then fuzzes from that corpus with a fixed seed for a fixed number of executions.
# Any failure fails the run. Fuzzing for longer to find new inputs is scripts/fuzz-long.sh.
#   scripts/fuzz.sh [BUILD_DIR]
#   FUZZ_RUNS  executions of each target's fixed-seed run (default: the target's own number below)
#   FUZZ_SEED  the seed (default 1)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build-fuzz}" && pwd)
seed=${FUZZ_SEED:-1}
# Undefined behaviour is a fault like any other: the build makes it fatal, and so does the run (for
# code built without that flag), with the stack that led to it.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1"
list="$build/fuzz-targets.txt"
[ -f "$list" ] || { echo "fuzz: $list is missing (not a fuzz build?)"; exit 1; }
out="$build/fuzz-out"
rm -rf "$out"
mkdir -p "$out"

# Executions per target, so that each takes seconds on a loaded two-core machine: the targets that
# decode up to a megabyte or run a whole game controller per input get fewer.
runs_of() {
  case "$1" in
    fuzz_huffman_decode) echo 1000 ;;
    fuzz_game_data | fuzz_script_runner | fuzz_movie_player) echo 2000 ;;
    fuzz_zlib_uncompress | fuzz_slide_decode | fuzz_config_load) echo 3000 ;;
    fuzz_pack_archive) echo 5000 ;;
    fuzz_draw_geometry) echo 50000 ;;
    fuzz_slide_roundtrip) echo 20000 ;;
    *) echo 10000 ;;
  esac
}
# A generous limit per input: a loaded machine must not turn a slow input into a finding (the long
# runs of scripts/fuzz-long.sh keep a tight one).
common=(-rss_limit_mb=2048 -timeout=60 -reload=0 -print_final_stats=0)
# The same course on every run: libFuzzer otherwise learns the values that the code compares, among
# them pointers (which move with the address-space layout) and the names of scratch files (random),
# and mutates with them. The long runs keep that learning.
fixed=(-use_cmp=0 -use_memmem=0)
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
else
  echo "fuzz: cannot turn address randomisation off here; the fixed-seed runs may vary"
fi

targets=()
while read -r t; do [ -n "$t" ] && targets+=("$t"); done <"$list"
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 1; }

# One target: the replay, then the fixed-seed run on a scratch copy of the corpus (libFuzzer writes
# what it finds into its corpus folder, and the committed one stays as it is).
fuzz_one() {
  local t=$1 bin=$2 log="$out/$1.log"
  local seeds="$root/fuzz/seeds/$t" corpus="$out/$t.corpus"
  mkdir -p "$corpus"
  # The inputs and the corpus are given by paths relative to the run's folder, as a developer gives
  # them: a target must read them wherever its inputs take it.
  local inputs=()
  if [ -d "$seeds" ]; then
    local from
    from=$(realpath --relative-to="$out" "$seeds")
    while IFS= read -r -d '' f; do inputs+=("$from/$f"); done < <(cd "$seeds" && find . -type f -printf '%P\0' | sort -z)
  fi
  if [ ${#inputs[@]} -gt 0 ]; then
    # Given files, libFuzzer runs each once and writes nothing.
    if ! (cd "$out" && "${norandom[@]}" "$bin" "${common[@]}" -artifact_prefix="$out/$t-" "${inputs[@]}") >"$log" 2>&1; then
      echo "replay" >"$out/$t.failed"
      return 1
    fi
    (cd "$out" && cp "${inputs[@]}" "$corpus"/)
  fi
  local runs=${FUZZ_RUNS:-$(runs_of "$t")}
  if ! (cd "$out" && "${norandom[@]}" "$bin" "${common[@]}" "${fixed[@]}" -seed="$seed" -runs="$runs" -artifact_prefix="$out/$t-" \
    "$t.corpus") >>"$log" 2>&1; then
    echo "run" >"$out/$t.failed"
    return 1
  fi
  # A corpus that was read shows in libFuzzer's first report ("INITED ... corp: N/SIZE").
  if [ ${#inputs[@]} -gt 0 ] && ! grep -q 'INITED.* corp: ' "$log"; then
    echo "corpus" >"$out/$t.failed"
    return 1
  fi
  echo "${#inputs[@]} inputs replayed, $runs runs" >"$out/$t.ok"
}

pids=()
names=()
running=0
max=$(nproc)
for t in "${targets[@]}"; do
  bin=$(find "$build/fuzz" -type f -executable -name "$t" | head -n 1)
  [ -n "$bin" ] || { echo "fuzz: $t was not built"; exit 1; }
  fuzz_one "$t" "$bin" &
  pids+=($!)
  names+=("$t")
  running=$((running + 1))
  if [ "$running" -ge "$max" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done

failed=0
for i in "${!pids[@]}"; do
  t=${names[$i]}
  wait "${pids[$i]}" || true
  if [ -f "$out/$t.ok" ]; then
    echo "fuzz: $t ok ($(cat "$out/$t.ok"))"
    continue
  fi
  failed=1
  reason=$(cat "$out/$t.failed" 2>/dev/null || true)
  if [ "$reason" = replay ]; then
    echo "fuzz: $t FAILS ON AN INPUT OF ITS CORPUS (fuzz/seeds/$t)"
  elif [ "$reason" = corpus ]; then
    echo "fuzz: $t DID NOT READ ITS CORPUS, given by a relative path ($out/$t.corpus)"
  else
    echo "fuzz: $t FOUND A FAULT (seed $seed)"
  fi
  tail -n 40 "$out/$t.log"
  for a in "$out/$t-"*; do
    [ -e "$a" ] || continue
    echo "fuzz: the input is $a; once the fault is mended, keep it: cp '$a' fuzz/seeds/$t/"
  done
done
exit $failed
