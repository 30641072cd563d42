#!/usr/bin/env bash
# Speed and quality of korval, pimbrel and fennick against their peers, in one
# run; writes REPORT.md, its plots and results.json into bench/results, and
# the Python package's measurements (PYTHON.md, python.json) beside them.
#   bench/run_benchmarks.sh [build-dir] [--quick] [--jobs N] [--out DIR]
# --quick: small images, one repetition, a small synthetic set (CI smoke test);
# it writes into <build-dir>/bench-results-quick so that it never replaces the
# full run's report in bench/results.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out=""
quick=0
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) args+=(--quick); quick=1 ;;
    --jobs) args+=(--jobs "$2"); shift ;;
    --out) out=$(realpath -m "$2"); shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build=$(realpath -m "$1") ;;
  esac
  shift
done
if [ -z "$out" ]; then
  if [ "$quick" -eq 1 ]; then out="$build/bench-results-quick"; else out="$root/bench/results"; fi
fi

python=/usr/bin/python3
"$root/scripts/install-deps.sh" python3-opencv python3-skimage python3-scipy python3-matplotlib \
  python3-dask python3-distributed python3-imageio
if ! "$python" -c 'import cv2; cv2.ximgproc' 2>/dev/null; then
  echo "warning: this OpenCV has no ximgproc module; its superpixel methods will fail and be reported" >&2
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target spx_compare
# A plug-in that does not build is left out of the run and the report says so.
built=()
for plugin in korval pimbrel fennick; do
  if cmake --build "$build" -j"$(nproc)" --target "${plugin}_mex" >/dev/null 2>&1; then
    built+=("$plugin")
  else
    echo "warning: $plugin did not build; it is left out" >&2
  fi
done
plugins=$(IFS=,; echo "${built[*]:-}")

# The Python package, for its rows in the comparison and its own measurements.
python_built=0
if cmake --build "$build" -j"$(nproc)" --target spx_python_package spx_bare_core >/dev/null 2>&1; then
  python_built=1
else
  echo "warning: the Python package did not build (python3-dev, pybind11-dev); it is left out" >&2
fi

"$python" "$root/bench/compare/run.py" --build "$build" --out "$out" \
  --plugins "$plugins" "${args[@]}"
if [ "$python_built" -eq 1 ]; then
  quick_flag=()
  [ "$quick" -eq 1 ] && quick_flag=(--quick)
  "$python" "$root/bench/python/run.py" --build "$build" --out "$out" "${quick_flag[@]}"
fi
