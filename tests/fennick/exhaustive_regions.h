// The reference the plug-in is checked against: every label's pixels and
// boundary pixels gathered into regions, and every pixel measured against
// every boundary pixel of its own region.  Deliberately literal and slow.
#ifndef FENNICK_TESTS_EXHAUSTIVE_REGIONS_H
#define FENNICK_TESTS_EXHAUSTIVE_REGIONS_H

#include <cstdint>
#include <vector>

#include "grids.h"

namespace exhaustive {

// Row in bits 0 to 31, column in bits 32 to 63.
using PackedPixel = std::uint64_t;

inline PackedPixel Pack(std::int32_t r, std::int32_t c) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(r)) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c)) << 32);
}
inline std::int32_t RowOf(PackedPixel p) { return static_cast<std::int32_t>(p & 0xFFFFFFFFu); }
inline std::int32_t ColOf(PackedPixel p) { return static_cast<std::int32_t>(p >> 32); }

struct Region {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<PackedPixel> boundary;
  std::vector<PackedPixel> pixels;
  const fennick::LabelGrid* labelGrid = nullptr;
  fennick::DistanceGrid* distanceGrid = nullptr;
  std::int32_t pixelCount = 0;
  std::int32_t label = 0;
};

struct RegionTable {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::int32_t regionCount = 0;
  std::vector<Region> regions;
  const fennick::LabelGrid* labelGrid = nullptr;
  fennick::DistanceGrid* distanceGrid = nullptr;
};

void FindBoundary(Region& region);
RegionTable& BuildRegions(RegionTable& table, const fennick::LabelGrid& labelGrid,
                          fennick::DistanceGrid& distanceGrid, std::int32_t regionCount,
                          std::int32_t rows, std::int32_t cols);
void ComputeBoundaryDistances(RegionTable& table);

// All three steps on a fresh, zero-filled distance grid.
fennick::DistanceGrid Distances(const fennick::LabelGrid& labelGrid, std::int32_t regionCount);

// Each pixel's distance to the nearest boundary pixel of ANY region, capped the
// same way: what the plug-in computes, reached without its shortcut.
fennick::DistanceGrid DistancesToAnyBoundary(const fennick::LabelGrid& labelGrid,
                                             std::int32_t regionCount);

}  // namespace exhaustive

#endif
