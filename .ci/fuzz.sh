#!/usr/bin/env bash
# Builds the fuzz targets (clang, -DSPX_FUZZ=ON) and fuzzes each plug-in for a
# bounded time, starting from a temporary copy of the committed seed corpus so
# that the repository is left as it is.
# Usage: .ci/fuzz.sh [build-dir, default build-fuzz]
# Environment: FUZZ_SECONDS per target (default 60).
# Exits non-zero when any target reports a finding; each finding is kept under
# <build-dir>/fuzz-findings/<plug-in>/ with its call printed as an argument list.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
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
cmake --build "$build" -j"$jobs" --target korval_fuzzer pimbrel_fuzzer fennick_fuzzer spx_images_fuzzer

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
findings="$build/fuzz-findings"
rm -rf "$findings"
status=0
for plugin in korval pimbrel fennick spx_images; do
  corpus="$work/corpus-$plugin"
  artifacts="$findings/$plugin"
  mkdir -p "$corpus" "$artifacts"
  cp fuzz/corpus/"$plugin"/* "$corpus"/
  echo "== fuzzing $plugin for ${seconds}s"
  # stdout closed: korval reports "Empty" there on every exhausted merge loop.
  if ! "$build/bin/${plugin}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
      2>"$artifacts/fuzz.log"; then
    status=1
    tail -n 60 "$artifacts/fuzz.log"
    for finding in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
      [ -e "$finding" ] || continue
      echo "-- $plugin finding $(basename "$finding"), as a call:"
      SPX_FUZZ_DESCRIBE=1 "$build/bin/${plugin}_fuzzer" -runs=1 -timeout=10 -close_fd_mask=1 \
        "$finding" 2>&1 | grep -E '^(korval|pimbrel|fennick) call|^  (input|->)' | head -n 20 || true
    done
  else
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$artifacts/fuzz.log"
  fi
done
[ "$status" -eq 0 ] && echo "fuzz.sh: no findings" || echo "fuzz.sh: findings under $findings" >&2
exit "$status"
