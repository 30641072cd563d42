#include "label_maps.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using Rng = std::mt19937;

std::int32_t Uniform(Rng& rng, std::int32_t lo, std::int32_t hi) {
  return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
}

struct Seed {
  std::int32_t r, c, label;
};

fennick::LabelGrid NearestSeed(std::int32_t rows, std::int32_t cols, const std::vector<Seed>& seeds) {
  return MakeGrid(rows, cols, [&](std::int32_t r, std::int32_t c) {
    std::int64_t best = -1;
    std::int32_t label = 0;
    for (const Seed& s : seeds) {
      const std::int64_t d = std::int64_t(r - s.r) * (r - s.r) + std::int64_t(c - s.c) * (c - s.c);
      if (best < 0 || d < best) {
        best = d;
        label = s.label;
      }
    }
    return label;
  });
}

// A one-pixel-wide square spiral of label 1 winding inwards over label 0.
fennick::LabelGrid Spiral(std::int32_t rows, std::int32_t cols) {
  fennick::LabelGrid grid = MakeGrid(rows, cols, [](std::int32_t, std::int32_t) { return 0; });
  std::int32_t top = 0, left = 0, bottom = rows - 1, right = cols - 1;
  auto set = [&](std::int32_t r, std::int32_t c) { grid.labels[std::size_t(r) * cols + c] = 1; };
  while (top <= bottom && left <= right) {
    for (std::int32_t c = left; c <= right; ++c) set(top, c);
    for (std::int32_t r = top; r <= bottom; ++r) set(r, right);
    if (bottom > top + 1)
      for (std::int32_t c = left; c <= right; ++c) set(bottom, c);
    if (bottom > top + 3)
      for (std::int32_t r = top + 2; r <= bottom; ++r) set(r, left);
    top += 2;
    left += 2;
    bottom -= 2;
    right -= 2;
  }
  return grid;
}

fennick::LabelGrid RandomMap(Rng& rng, int kind, std::int32_t rows, std::int32_t cols) {
  switch (kind) {
    case 0: {  // independent labels: almost everything is boundary
      const std::int32_t k = Uniform(rng, 1, 4);
      return MakeGrid(rows, cols, [&](std::int32_t, std::int32_t) { return Uniform(rng, 0, k - 1); });
    }
    case 1: {  // many cells, few labels: each label in far-apart pieces
      std::vector<Seed> seeds(static_cast<std::size_t>(Uniform(rng, 1, 12)));
      const std::int32_t labels = Uniform(rng, 1, 3);
      for (Seed& s : seeds)
        s = {Uniform(rng, 0, std::max(rows - 1, 0)), Uniform(rng, 0, std::max(cols - 1, 0)),
             Uniform(rng, 0, labels - 1)};
      return NearestSeed(rows, cols, seeds);
    }
    case 2: {  // checkerboard of square cells
      const std::int32_t cell = Uniform(rng, 1, 3);
      return MakeGrid(rows, cols, [&](std::int32_t r, std::int32_t c) { return (r / cell + c / cell) % 2; });
    }
    case 3: {  // one label everywhere, not necessarily 0
      const std::int32_t label = Uniform(rng, 0, 2);
      return MakeGrid(rows, cols, [&](std::int32_t, std::int32_t) { return label; });
    }
    case 4:
      return Spiral(rows, cols);
    case 5: {  // a few isolated pixels far apart on one background
      fennick::LabelGrid grid = MakeGrid(rows, cols, [](std::int32_t, std::int32_t) { return 2; });
      const std::int32_t count = rows * cols == 0 ? 0 : Uniform(rng, 1, 3);
      for (std::int32_t k = 0; k < count; ++k)
        grid.labels[std::size_t(Uniform(rng, 0, rows * cols - 1))] = Uniform(rng, 0, 1) * 5;
      return grid;
    }
    case 6: {  // stripes of random widths, across rows or columns
      const bool vertical = Uniform(rng, 0, 1) == 1;
      const std::int32_t width = Uniform(rng, 1, 6);
      return MakeGrid(rows, cols, [&](std::int32_t r, std::int32_t c) { return ((vertical ? c : r) / width) % 3; });
    }
    case 7: {  // painted rectangles, later ones over earlier ones
      fennick::LabelGrid grid = MakeGrid(rows, cols, [](std::int32_t, std::int32_t) { return 0; });
      const std::int32_t count = Uniform(rng, 1, 5);
      for (std::int32_t k = 0; k < count && rows > 0 && cols > 0; ++k) {
        const std::int32_t r0 = Uniform(rng, 0, rows - 1), r1 = Uniform(rng, r0, rows - 1);
        const std::int32_t c0 = Uniform(rng, 0, cols - 1), c1 = Uniform(rng, c0, cols - 1);
        const std::int32_t label = Uniform(rng, 0, 3);
        for (std::int32_t r = r0; r <= r1; ++r)
          for (std::int32_t c = c0; c <= c1; ++c) grid.labels[std::size_t(r) * cols + c] = label;
      }
      return grid;
    }
    default: {  // a staircase diagonal: distances along both axes at once
      const std::int32_t step = Uniform(rng, 1, 3);
      return MakeGrid(rows, cols, [&](std::int32_t r, std::int32_t c) { return c / step > r ? 1 : 0; });
    }
  }
}

std::int32_t RandomExtent(Rng& rng) {
  const std::int32_t roll = Uniform(rng, 0, 19);
  if (roll == 0) return 0;
  if (roll <= 3) return 1;
  return Uniform(rng, 2, 32);
}

}  // namespace

fennick::LabelGrid MakeGrid(std::int32_t rows, std::int32_t cols,
                            const std::function<std::int32_t(std::int32_t, std::int32_t)>& labelAt) {
  fennick::LabelGrid grid{rows, cols, std::vector<std::int32_t>(std::size_t(rows) * cols)};
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cols; ++c) grid.labels[std::size_t(r) * cols + c] = labelAt(r, c);
  return grid;
}

std::int32_t SmallestRegionCount(const fennick::LabelGrid& grid) {
  std::int32_t largest = 0;
  for (std::int32_t label : grid.labels) largest = std::max(largest, label);
  return largest + 1;
}

std::vector<LabelMap> LabelMapCorpus(int count, unsigned seed) {
  static const char* const kKinds[] = {"random",  "pieces", "checkerboard", "single",   "spiral",
                                       "isolated", "stripes", "rectangles",  "staircase"};
  constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];
  Rng rng(seed);
  std::vector<LabelMap> corpus;
  for (int i = 0; i < count; ++i) {
    const int kind = i % kKindCount;
    const std::int32_t rows = RandomExtent(rng);
    const std::int32_t cols = RandomExtent(rng);
    LabelMap map;
    map.grid = RandomMap(rng, kind, rows, cols);
    map.regionCount = SmallestRegionCount(map.grid) + Uniform(rng, 0, 2);
    map.name = std::string(kKinds[kind]) + " #" + std::to_string(i) + " " + std::to_string(rows) +
               "x" + std::to_string(cols);
    corpus.push_back(std::move(map));
  }
  return corpus;
}

fennick::LabelGrid JitteredCells(std::int32_t rows, std::int32_t cols, std::int32_t cellCount,
                                 unsigned seed) {
  Rng rng(seed);
  const std::int32_t cellRows = std::max(1, std::int32_t(std::lround(std::sqrt(double(cellCount) * rows / cols))));
  const std::int32_t cellCols = std::max(1, std::int32_t(std::lround(double(cellCount) / cellRows)));
  const double height = double(rows) / cellRows, width = double(cols) / cellCols;
  // Jittered seeds on a regular grid; every pixel takes the nearest seed among
  // the cells around its own, which keeps this linear in the pixel count.
  std::vector<double> seedR(std::size_t(cellRows) * cellCols), seedC(seedR.size());
  std::uniform_real_distribution<double> jitter(0.1, 0.9);
  for (std::size_t k = 0; k < seedR.size(); ++k) {
    seedR[k] = (double(k / cellCols) + jitter(rng)) * height;
    seedC[k] = (double(k % cellCols) + jitter(rng)) * width;
  }
  return MakeGrid(rows, cols, [&](std::int32_t r, std::int32_t c) {
    const std::int32_t cr = std::min(cellRows - 1, std::int32_t(r / height));
    const std::int32_t cc = std::min(cellCols - 1, std::int32_t(c / width));
    double best = -1;
    std::int32_t label = 0;
    for (std::int32_t i = std::max(0, cr - 1); i <= std::min(cellRows - 1, cr + 1); ++i)
      for (std::int32_t j = std::max(0, cc - 1); j <= std::min(cellCols - 1, cc + 1); ++j) {
        const std::int32_t k = i * cellCols + j;
        const double d = (r - seedR[k]) * (r - seedR[k]) + (c - seedC[k]) * (c - seedC[k]);
        if (best < 0 || d < best) {
          best = d;
          label = k;
        }
      }
    return label;
  });
}

template <typename T>
static std::vector<T> ToColumnMajor(std::int32_t rows, std::int32_t cols, const std::vector<T>& rowMajor) {
  std::vector<T> out(rowMajor.size());
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cols; ++c)
      out[r + std::size_t(rows) * c] = rowMajor[std::size_t(r) * cols + c];
  return out;
}

std::vector<std::int32_t> ColumnMajor(const fennick::LabelGrid& grid) {
  return ToColumnMajor(grid.rows, grid.cols, grid.labels);
}

std::vector<double> ColumnMajor(const fennick::DistanceGrid& grid) {
  return ToColumnMajor(grid.rows, grid.cols, grid.distances);
}
