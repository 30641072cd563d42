#include "gap_fill.h"

#include <cstddef>

void FillGaps(std::int32_t* labels, std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return;
  if (labels[0] < 0) labels[0] = 0;
  const std::size_t stride = static_cast<std::size_t>(width);
  for (std::int32_t y = 1; y < height; ++y) {
    std::int32_t* row = labels + static_cast<std::size_t>(y) * stride;
    const std::int32_t* above = row - stride;
    for (std::int32_t x = 1; x < width; ++x) {
      if (row[x] >= 0) continue;
      if (row[x - 1] >= 0)
        row[x] = row[x - 1];
      else if (above[x] >= 0)
        row[x] = above[x];
    }
  }
}
