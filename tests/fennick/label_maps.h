// Label maps for the fennick tests: hand-made shapes and a deterministic
// corpus of random and adversarial maps.
#ifndef FENNICK_TESTS_LABEL_MAPS_H
#define FENNICK_TESTS_LABEL_MAPS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grids.h"

struct LabelMap {
  std::string name;
  std::int32_t regionCount = 0;
  fennick::LabelGrid grid;
};

fennick::LabelGrid MakeGrid(std::int32_t rows, std::int32_t cols,
                            const std::function<std::int32_t(std::int32_t, std::int32_t)>& labelAt);

// regionCount one above the largest label (1 for an empty map).
std::int32_t SmallestRegionCount(const fennick::LabelGrid& grid);

// Random labels, Voronoi cells sharing few labels (regions in far-apart
// pieces), checkerboards, single labels, thin spirals, isolated pixels,
// stripes, 1 x N, N x 1 and empty maps, with labels that do not occur.
std::vector<LabelMap> LabelMapCorpus(int count, unsigned seed);

// About `cellCount` jittered grid cells of roughly equal size, labelled
// 0 .. (number of cells - 1); also the benchmark's map.
fennick::LabelGrid JitteredCells(std::int32_t rows, std::int32_t cols, std::int32_t cellCount,
                                 unsigned seed);

std::vector<std::int32_t> ColumnMajor(const fennick::LabelGrid& grid);
std::vector<double> ColumnMajor(const fennick::DistanceGrid& grid);

#endif
