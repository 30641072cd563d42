#include "boundary.h"

#include <cstddef>

namespace fennick {

std::vector<std::uint8_t> FindBoundary(const LabelView& labelMap) {
  const std::int32_t rows = labelMap.rows;
  const std::int32_t cols = labelMap.cols;
  std::vector<std::uint8_t> boundary(static_cast<std::size_t>(rows) * cols, 0);
  const std::int32_t* labels = labelMap.labels;
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::int32_t* row = labels + static_cast<std::size_t>(r) * cols;
    const std::int32_t* above = r > 0 ? row - cols : nullptr;
    const std::int32_t* below = r + 1 < rows ? row + cols : nullptr;
    std::uint8_t* out = boundary.data() + static_cast<std::size_t>(r) * cols;
    for (std::int32_t c = 0; c < cols; ++c) {
      const std::int32_t own = row[c];
      const bool differs = (above && above[c] != own) || (below && below[c] != own) ||
                           (c > 0 && row[c - 1] != own) || (c + 1 < cols && row[c + 1] != own);
      out[c] = differs ? 1 : 0;
    }
  }
  return boundary;
}

}  // namespace fennick
