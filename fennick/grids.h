// The two working grids of one call, row-major: pixel (row r, column c) at
// index r * cols + c.  The caller keeps rows * cols within 32-bit range.
#ifndef FENNICK_GRIDS_H
#define FENNICK_GRIDS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fennick {

// A label map read where its owner keeps it (an entry's input array, or a
// LabelGrid's own labels), so that no entry copies a map only to read it.
struct LabelView {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  const std::int32_t* labels = nullptr;
};

struct LabelGrid {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<std::int32_t> labels;

  std::int32_t at(std::int32_t r, std::int32_t c) const {
    return labels[static_cast<std::size_t>(r) * cols + c];
  }
  // A grid is read like any other map.
  operator LabelView() const { return LabelView{rows, cols, labels.data()}; }
};

struct DistanceGrid {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<double> distances;

  double at(std::int32_t r, std::int32_t c) const {
    return distances[static_cast<std::size_t>(r) * cols + c];
  }
};

}  // namespace fennick

#endif
