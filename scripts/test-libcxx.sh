#!/usr/bin/env bash
# Builds the plug-ins, the replacement host, spx and the C++ tests with clang
# and LLVM's libc++, the C++ library of Apple's toolchain, and runs the C++
# suite: what stands in here for a macOS build.  GoogleTest is compiled from
# Debian's sources with libc++ first, since a test linked against Debian's
# libstdc++ build of it would mix the two libraries.  Left out: benchmarks,
# the Octave tests (Octave itself is built with libstdc++), the symbol
# checker's test of itself, whose probe file must need libstdc++'s versions,
# and the Python tests that do not depend on the C++ library (the Python
# layer, Dask, pip's own build): the Python module's results and refusals
# are checked here too.
# Usage: scripts/test-libcxx.sh [build-dir, default build-libcxx]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-libcxx}
jobs=$(nproc)

scripts/install-deps.sh clang-14 libc++-14-dev libc++abi-14-dev
export CC=clang-14 CXX=clang++-14
libcxx=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-stdlib=libc++)

googletest=$PWD/$build/googletest
cmake -S /usr/src/googletest -B "$googletest/build" "${libcxx[@]}" -DBUILD_GMOCK=OFF \
  -DCMAKE_INSTALL_PREFIX="$googletest" > /dev/null
cmake --build "$googletest/build" -j"$jobs" --target install > /dev/null

cmake -S . -B "$build" "${libcxx[@]}" -DCMAKE_PREFIX_PATH="$googletest" -DSPX_BUILD_BENCH=OFF
cmake --build "$build" -j"$jobs"

# The run proves something only if no file fell back to libstdc++.
mixed=()
for file in "$build"/mex/*.mexa64 "$build"/lib/*.so "$build"/bin/*; do
  needed=$(readelf -d "$file" | grep NEEDED || true)
  if ! grep -q 'libc++\.so' <<<"$needed" || grep -q 'libstdc++' <<<"$needed"; then
    mixed+=("$file")
  fi
done
if [ ${#mixed[@]} -ne 0 ]; then
  echo "test-libcxx.sh: not linked against libc++ alone: ${mixed[*]}" >&2
  exit 1
fi

ctest --test-dir "$build" --output-on-failure -j"$jobs" \
  -E '^(octave\.|symbols\.refuses_newer_needs$|python\.(memory|threads|dask|pip_install|documentation)$)'
