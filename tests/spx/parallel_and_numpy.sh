#!/usr/bin/env bash
# GNU parallel splitting one list of inputs over several spx processes gives
# the files of a single run, byte for byte; the .npy files load in numpy with
# their dtype and shape.  Usage: parallel_and_numpy.sh SPX PHOTO_DIR
set -euo pipefail
spx=$1
photos=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Small inputs: the bundled photos in several copies under distinct names.
mkdir "$work/in"
n=0
for photo in "$photos"/*.png "$photos"/*.jpg; do
  for copy in 1 2; do
    n=$((n + 1))
    cp "$photo" "$work/in/p$n.${photo##*.}"
  done
done
ls "$work"/in/* > "$work/list.txt"

"$spx" pimbrel -k 30 --format npy --files-from "$work/list.txt" -o "$work/single" 2>/dev/null

if command -v /usr/bin/python3 >/dev/null && /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
  /usr/bin/python3 - "$work" <<'PY'
import glob, sys, numpy as np
work = sys.argv[1]
for path in sorted(glob.glob(work + "/single/*.npy")):
    a = np.load(path)
    assert a.dtype == np.int32 and a.ndim == 2, (path, a.dtype, a.shape)
    assert a.min() >= 0, path
PY
  "$spx" fennick --from pimbrel -k 30 "$work/in/p1.png" -o "$work/d.npy" 2>/dev/null
  /usr/bin/python3 -c "
import numpy as np, sys
d = np.load('$work/d.npy'); l = np.load('$work/single/p1.npy')
assert d.dtype == np.float64 and d.shape == l.shape, (d.dtype, d.shape, l.shape)
assert (d >= 0).all()
"
  echo "numpy: dtypes and shapes right"
else
  echo "numpy not installed: skipped its part"
fi

if ! command -v parallel >/dev/null; then
  echo "GNU parallel not installed: skipped"
  exit 77
fi
# Two lines per process, three processes at a time, each spx with one worker.
parallel --will-cite --pipe -N2 -j3 "$spx" pimbrel -k 30 -j1 --format npy --files-from - \
  -o "$work/split" < "$work/list.txt" 2>/dev/null
diff -r "$work/single" "$work/split"
echo "parallel: $n inputs, same bytes as one run"
