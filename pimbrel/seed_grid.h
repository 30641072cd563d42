#ifndef PIMBREL_SEED_GRID_H
#define PIMBREL_SEED_GRID_H

#include <cstdint>
#include <vector>

// Seed j starts region j at column seedX[j], row seedY[j].  Seeds that the
// regular grid does not reach keep column 0, row 0.
struct SeedGrid {
  std::vector<std::int32_t> seedX;
  std::vector<std::int32_t> seedY;

  std::int32_t seedCount() const { return static_cast<std::int32_t>(seedX.size()); }
};

// Lays out a regular grid of seeds whose spacing comes closest to giving
// requestedCount regions; none when requestedCount ≤ 0 or the image is smaller
// than one grid cell.
SeedGrid PlaceSeeds(std::int32_t width, std::int32_t height, std::int32_t requestedCount);

#endif
