// The page's pictures of a segmentation, drawn as spx draws its own: region
// boundaries in red over the photo, each region in its mean colour, and the
// distances to the boundaries as a heat map.

// A pixel with a 4-neighbour of another label.
function onBoundary(labels, width, height, p) {
  const x = p % width;
  const label = labels[p];
  return (x > 0 && labels[p - 1] !== label) || (x + 1 < width && labels[p + 1] !== label) ||
    (p >= width && labels[p - width] !== label) || (p + width < width * height && labels[p + width] !== label);
}

export function drawBoundaries(rgba, labels, width, height) {
  const out = new ImageData(width, height);
  for (let p = 0; p < width * height; ++p) {
    const boundary = onBoundary(labels, width, height, p);
    out.data[4 * p] = boundary ? 255 : rgba[4 * p];
    out.data[4 * p + 1] = boundary ? 0 : rgba[4 * p + 1];
    out.data[4 * p + 2] = boundary ? 0 : rgba[4 * p + 2];
    out.data[4 * p + 3] = 255;
  }
  return out;
}

// Labels may be any int32 values, so regions are gathered in a map; returns
// the picture and the number of distinct regions.
export function paintMeanColours(rgba, labels, width, height) {
  const sums = new Map();
  for (let p = 0; p < width * height; ++p) {
    let sum = sums.get(labels[p]);
    if (sum === undefined) sums.set(labels[p], (sum = [0, 0, 0, 0]));
    sum[0] += rgba[4 * p];
    sum[1] += rgba[4 * p + 1];
    sum[2] += rgba[4 * p + 2];
    sum[3] += 1;
  }
  const out = new ImageData(width, height);
  for (let p = 0; p < width * height; ++p) {
    const sum = sums.get(labels[p]);
    const n = sum[3];
    for (let c = 0; c < 3; ++c) out.data[4 * p + c] = Math.floor((sum[c] * 2 + n) / (2 * n));
    out.data[4 * p + 3] = 255;
  }
  return { image: out, regions: sums.size };
}

const NO_BOUNDARY = 1e8;
// Dark blue through red to pale yellow.
const RAMP = [[13, 8, 135], [126, 3, 168], [204, 71, 120], [248, 149, 64], [240, 249, 33]];

function rampColour(level) {
  const at = level * (RAMP.length - 1);
  const i = Math.min(Math.floor(at), RAMP.length - 2);
  const t = at - i;
  return RAMP[i].map((v, c) => Math.round(v + (RAMP[i + 1][c] - v) * t));
}

// 0 on the boundaries, the top of the ramp at the largest distance and where
// a region has no boundary.
export function renderHeatmap(distances, width, height) {
  let largest = 0;
  for (const d of distances) if (d < NO_BOUNDARY && d > largest) largest = d;
  const out = new ImageData(width, height);
  for (let p = 0; p < width * height; ++p) {
    const d = distances[p];
    const level = d < NO_BOUNDARY ? (largest > 0 ? d / largest : 0) : 1;
    const [r, g, b] = rampColour(level);
    out.data.set([r, g, b, 255], 4 * p);
  }
  return out;
}
