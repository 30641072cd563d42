#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (g++, -DSPX_SANITIZE=ON) and runs the test suite under them, leak checking
# included (LeakSanitizer).  Usage: .ci/sanitize.sh [build-dir, default build-asan]
#
# Left out of this run: the valgrind entries (leaks.*), since valgrind cannot
# run sanitized binaries (LeakSanitizer covers the same paths here), and the
# Octave entries (octave.*), since octave-cli itself is not built with the
# sanitizer runtime and cannot load sanitized plug-in files.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
jobs=$(nproc)

fail() { echo "sanitize.sh: $*" >&2; exit 2; }
for tool in cmake ctest g++; do
  command -v "$tool" >/dev/null || fail "$tool not found (install: cmake g++)"
done
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'int main() { return 0; }' >"$probe/probe.cpp"
g++ -fsanitize=address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null ||
  fail "g++ cannot link -fsanitize=address,undefined (install: libasan8 libubsan1, part of g++-12)"

# Any report fails the test that made it.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=report_objects=1

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPX_SANITIZE=ON -DSPX_BUILD_BENCH=OFF
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" -E '^(leaks|octave)\.'
