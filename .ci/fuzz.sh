#!/usr/bin/env bash
# Builds the fuzz targets (clang, -DSPX_FUZZ=ON) and fuzzes each for a bounded
# time, starting from the committed seed corpus.
#
# Usage: .ci/fuzz.sh [--campaign] [build-dir, default build-fuzz]
#
# CI run (default): the targets one after another, FUZZ_SECONDS each (default
# 60), one process each, from a temporary copy of the seeds, so that the
# repository and the build directory keep no corpus.
#
# Campaign (--campaign): all targets at the same time, FUZZ_SECONDS each
# (default 3600), each with FUZZ_WORKERS parallel workers (default 3) under
# nice 19.  A campaign's corpus grows in <build-dir>/fuzz-corpus/<target>/,
# seeded from the committed one, and the next campaign starts from it.
#
# Either way: FUZZ_TARGETS (default: every fuzz/corpus/<target>/) picks the
# targets; each target's executions are printed; the script exits non-zero
# when any target reports a finding, and each finding is kept under
# <build-dir>/fuzz-findings/<target>/ with its call printed as an argument
# list.  A target stops at its first finding.
set -euo pipefail
cd "$(dirname "$0")/.."
campaign=0
if [ "${1:-}" = --campaign ]; then
  campaign=1
  shift
fi
build=${1:-build-fuzz}
if [ "$campaign" -eq 1 ]; then
  seconds=${FUZZ_SECONDS:-3600}
  workers=${FUZZ_WORKERS:-3}
else
  seconds=${FUZZ_SECONDS:-60}
fi
targets=${FUZZ_TARGETS:-$(cd fuzz/corpus && ls -d -- */ | tr -d /)}
jobs=$(nproc)

fail() { echo "fuzz.sh: $*" >&2; exit 2; }
for tool in cmake clang clang++; do
  command -v "$tool" >/dev/null || fail "$tool not found (install: cmake clang)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$work/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$work/probe.cpp" -o "$work/probe" 2>/dev/null ||
  fail "clang++ cannot link -fsanitize=fuzzer,address,undefined (install: libclang-rt-14-dev)"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSPX_FUZZ=ON -DSPX_BUILD_TESTS=OFF -DSPX_BUILD_BENCH=OFF
fuzzers=()
for target in $targets; do fuzzers+=("${target}_fuzzer"); done
cmake --build "$build" -j"$jobs" --target "${fuzzers[@]}"

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
findings="$build/fuzz-findings"

# fuzz <target> <corpus-dir> <log>: libFuzzer's own exit status.  Its stdout
# is closed: korval reports "Empty" there on every exhausted merge loop.
fuzz() {
  local target=$1 corpus=$2 log=$3
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1
                 -print_final_stats=1 -artifact_prefix="$findings/$target/")
  if [ "$campaign" -eq 1 ]; then
    # Fork mode runs the workers and merges what they find into one corpus;
    # it would pass over timeouts and running out of memory unless told.
    options+=(-fork="$workers" -ignore_timeouts=0 -ignore_ooms=0 -ignore_crashes=0)
    nice -n 19 "$build/bin/${target}_fuzzer" "${options[@]}" "$corpus" 2>"$log"
  else
    "$build/bin/${target}_fuzzer" "${options[@]}" "$corpus" 2>"$log"
  fi
}

# The executions a log reports: fork mode's running total on its last status
# line, or one process's final statistics.
executions() {
  local log=$1
  if [ "$campaign" -eq 1 ]; then
    grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 | sed -E 's/^#([0-9]+):.*/\1/'
  else
    grep -E '^stat::number_of_executed_units' "$log" | awk '{ print $2 }'
  fi
}

report() {
  local target=$1 status=$2 log="$findings/$1/fuzz.log"
  echo "== $target: $(executions "$log") executions in ${seconds}s"
  grep -E '^stat::(average_exec_per_sec|peak_rss_mb)' "$log" || true
  [ "$status" -eq 0 ] && return 0
  tail -n 60 "$log"
  for finding in "$findings/$target"/crash-* "$findings/$target"/leak-* \
                 "$findings/$target"/timeout-* "$findings/$target"/oom-*; do
    [ -e "$finding" ] || continue
    echo "-- $target finding $(basename "$finding"), as a call:"
    SPX_FUZZ_DESCRIBE=1 "$build/bin/${target}_fuzzer" -runs=1 -timeout=10 -close_fd_mask=1 \
      "$finding" 2>&1 | grep -E '^[a-z]+ call|^  (input|->)' | head -n 20 || true
  done
  return 1
}

rm -rf "$findings"
status=0
if [ "$campaign" -eq 1 ]; then
  pids=()
  # Interrupted, the campaign ends its own fuzzers (only those not yet waited for).
  trap '[ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null; exit 130' INT TERM
  for target in $targets; do
    corpus="$build/fuzz-corpus/$target"
    mkdir -p "$corpus" "$findings/$target"
    cp fuzz/corpus/"$target"/* "$corpus"/
    echo "== fuzzing $target for ${seconds}s with $workers workers"
    fuzz "$target" "$corpus" "$findings/$target/fuzz.log" &
    pids+=($!)
  done
  index=0
  for target in $targets; do
    result=0
    wait "${pids[$index]}" || result=$?
    unset "pids[$index]"
    report "$target" "$result" || status=1
    index=$((index + 1))
  done
else
  for target in $targets; do
    corpus="$work/corpus-$target"
    mkdir -p "$corpus" "$findings/$target"
    cp fuzz/corpus/"$target"/* "$corpus"/
    echo "== fuzzing $target for ${seconds}s"
    result=0
    fuzz "$target" "$corpus" "$findings/$target/fuzz.log" || result=$?
    report "$target" "$result" || status=1
  done
fi
[ "$status" -eq 0 ] && echo "fuzz.sh: no findings" || echo "fuzz.sh: findings under $findings" >&2
exit "$status"
