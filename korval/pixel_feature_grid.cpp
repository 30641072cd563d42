#include "pixel_feature_grid.h"

#include <cmath>
#include <cstddef>

void PixelFeatureGrid::Allocate(std::int32_t gridWidth, std::int32_t gridHeight,
                                std::int32_t channelCount) {
  const std::size_t pixelCount =
      static_cast<std::size_t>(gridWidth) * static_cast<std::size_t>(gridHeight);
  const std::size_t stride = channelCount > 0 ? static_cast<std::size_t>(channelCount) : 0;
  features.assign(pixelCount * stride, 0.0);
  cells.resize(pixelCount);
  // Without pixels no row has an entry to start at, and a side near 2^31
  // would cost a table of gigabytes.
  rows.resize(pixelCount == 0 ? 0 : static_cast<std::size_t>(gridHeight));
  for (std::size_t p = 0; p < pixelCount; ++p) cells[p] = features.data() + p * stride;
  for (std::size_t y = 0; y < rows.size(); ++y)
    rows[y] = cells.data() + y * static_cast<std::size_t>(gridWidth);
  width = gridWidth;
  height = gridHeight;
}

double* PixelFeatureGrid::Components(std::int32_t y, std::int32_t x, std::int32_t channelCount) {
  const std::size_t pixel =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  return features.data() + pixel * static_cast<std::size_t>(channelCount);
}

void PixelFeatureGrid::Release() noexcept {
  std::vector<double>().swap(features);
  std::vector<const double*>().swap(cells);
  std::vector<const double* const*>().swap(rows);
  width = 0;
  height = 0;
}

double PixelFeatureGrid::FeatureDistance(const double* a, const double* b,
                                         std::int32_t channelCount) {
  double sum = 0.0;
  for (std::int32_t k = 0; k < channelCount; ++k) sum += std::fabs(a[k] - b[k]);
  return sum;
}
