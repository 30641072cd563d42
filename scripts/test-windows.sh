#!/usr/bin/env bash
# Builds the plug-in files, the replacement host (libmx.dll, libmex.dll) and
# the C++ tests for 64-bit Windows with Debian's MinGW-w64, checks the files'
# import and export tables and runs the tests as Windows programs under Wine
# (a prefix inside the build folder, no display).  GoogleTest is compiled
# from Debian's sources.  Left out: tests that need the test program's
# allocation hook to reach the plug-ins' operator new, which a Windows file
# holds itself.
# Usage: scripts/test-windows.sh [build-dir, default build-win]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win}
jobs=$(nproc)

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64
toolchain=()
[ -f "$build/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
cmake -S . -B "$build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
