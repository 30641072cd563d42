// One feature vector (one double per image channel) for every pixel.
#ifndef KORVAL_PIXEL_FEATURE_GRID_H
#define KORVAL_PIXEL_FEATURE_GRID_H

#include <cstdint>
#include <vector>

struct PixelFeatureGrid {
  // The vectors live back to back in `features`, pixel y·width + x at offset
  // (y·width + x)·C; `cells` and `rows` give the per-pixel and per-row views
  // through which the graph construction reaches them (`rows` stays empty
  // when there are no pixels).
  std::vector<double> features;
  std::vector<const double*> cells;
  std::vector<const double* const*> rows;
  std::int32_t width = 0;
  std::int32_t height = 0;

  // Sizes the grid for width × height pixels of channelCount doubles each and
  // points every cell at its vector; the caller then writes the components.
  void Allocate(std::int32_t gridWidth, std::int32_t gridHeight, std::int32_t channelCount);
  double* Components(std::int32_t y, std::int32_t x, std::int32_t channelCount);
  // Frees the vectors and both views and leaves a 0 × 0 grid.
  void Release() noexcept;

  // Sum of |a[k] − b[k]| for k in increasing order; 0.0 when channelCount ≤ 0.
  static double FeatureDistance(const double* a, const double* b, std::int32_t channelCount);
};

#endif
