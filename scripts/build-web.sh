#!/usr/bin/env bash
# Builds the cores to WebAssembly and writes the npm package folder
# (build-web/npm) and the static page (build-web/site).
# Usage: scripts/build-web.sh [output-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web}")

# Debian's emscripten; its optimizer finds acorn through NODE_PATH.
scripts/install-deps.sh --only cmake make emscripten node-acorn
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Only what this build writes is in the folders, never a file of an earlier one.
rm -rf "$out/npm" "$out/site"
toolchain=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
cmake -S . -B "$out/cmake" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DSPX_WEB_OUT="$out" > /dev/null
cmake --build "$out/cmake" -j"$(nproc)"
echo "package: $out/npm"
echo "page:    $out/site  (serve it: python3 -m http.server -d $out/site)"
