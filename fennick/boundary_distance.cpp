#include "boundary_distance.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "boundary.h"

namespace fennick {
namespace {

constexpr std::int32_t kNoBoundaryInColumn = std::numeric_limits<std::int32_t>::max();

// For every pixel, the distance along its column to the nearest boundary pixel
// of that column, or kNoBoundaryInColumn for every pixel of a column that has
// none.  Swept row by row so that the row-major grid is read in order.
std::vector<std::int32_t> ColumnDistances(const LabelView& labelMap) {
  const std::int32_t rows = labelMap.rows;
  const std::int32_t cols = labelMap.cols;
  const std::vector<std::uint8_t> boundary = FindBoundary(labelMap);
  std::vector<std::int32_t> vertical(boundary.size());
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::size_t row = static_cast<std::size_t>(r) * cols;
    for (std::int32_t c = 0; c < cols; ++c) {
      std::int32_t& here = vertical[row + c];
      if (boundary[row + c]) {
        here = 0;
      } else if (r == 0) {
        here = kNoBoundaryInColumn;
      } else {
        const std::int32_t above = vertical[row - cols + c];
        here = above == kNoBoundaryInColumn ? kNoBoundaryInColumn : above + 1;
      }
    }
  }
  for (std::int32_t r = rows - 2; r >= 0; --r) {
    const std::size_t row = static_cast<std::size_t>(r) * cols;
    for (std::int32_t c = 0; c < cols; ++c) {
      const std::int32_t below = vertical[row + cols + c];
      if (below != kNoBoundaryInColumn && below + 1 < vertical[row + c])
        vertical[row + c] = below + 1;
    }
  }
  return vertical;
}

// The lower envelope of the parabolas (x - u)^2 + g(u)^2 over the columns u
// that hold boundary pixels, evaluated at every column x of one row, all in
// exact 64-bit integers: each parabola takes over from the previous one at
// the integer column where it stops lying above it.  The buffers are sized
// to the number of such columns by the caller and reused for every row.
class RowEnvelope {
 public:
  RowEnvelope(const std::vector<std::int32_t>& columns, std::int32_t cols)
      : columns_(columns), cols_(cols), apex_(columns.size()), start_(columns.size()) {}

  void Fill(const std::int32_t* vertical, double* out) {
    std::ptrdiff_t top = 0;
    apex_[0] = columns_[0];
    start_[0] = 0;
    for (std::size_t j = 1; j < columns_.size(); ++j) {
      const std::int32_t u = columns_[j];
      while (top >= 0 && Height(vertical, start_[top], apex_[top]) > Height(vertical, start_[top], u))
        --top;
      if (top < 0) {
        top = 0;
        apex_[0] = u;
        start_[0] = 0;
      } else {
        const std::int64_t from = 1 + Separation(vertical, apex_[top], u);
        if (from < cols_) {
          ++top;
          apex_[top] = u;
          start_[top] = static_cast<std::int32_t>(from);
        }
      }
    }
    for (std::int32_t x = cols_ - 1; x >= 0; --x) {
      out[x] = DistanceFromSquared(Height(vertical, x, apex_[top]));
      if (x == start_[top]) --top;
    }
  }

 private:
  static std::int64_t Height(const std::int32_t* vertical, std::int64_t x, std::int64_t u) {
    const std::int64_t g = vertical[u];
    return (x - u) * (x - u) + g * g;
  }

  // The last column at which the parabola of i (i < u) is not above that of u.
  // Only called where it is not negative, so integer division floors.
  static std::int64_t Separation(const std::int32_t* vertical, std::int64_t i, std::int64_t u) {
    const std::int64_t gi = vertical[i];
    const std::int64_t gu = vertical[u];
    return (u * u - i * i + gu * gu - gi * gi) / (2 * (u - i));
  }

  const std::vector<std::int32_t>& columns_;
  const std::int32_t cols_;
  std::vector<std::int32_t> apex_;
  std::vector<std::int32_t> start_;
};

}  // namespace

void ComputeBoundaryDistances(const LabelView& labelMap, DistanceGrid& distanceGrid) {
  const std::int32_t rows = labelMap.rows;
  const std::int32_t cols = labelMap.cols;
  if (rows == 0 || cols == 0) return;
  const std::vector<std::int32_t> vertical = ColumnDistances(labelMap);

  // A column with a boundary pixel has a finite distance in every row, so the
  // first row tells which columns take part.
  std::vector<std::int32_t> columns;
  columns.reserve(static_cast<std::size_t>(cols));
  for (std::int32_t c = 0; c < cols; ++c)
    if (vertical[c] != kNoBoundaryInColumn) columns.push_back(c);

  if (columns.empty()) {
    std::fill(distanceGrid.distances.begin(), distanceGrid.distances.end(), kDistanceCeiling);
    return;
  }
  RowEnvelope envelope(columns, cols);
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::size_t row = static_cast<std::size_t>(r) * cols;
    envelope.Fill(vertical.data() + row, distanceGrid.distances.data() + row);
  }
}

}  // namespace fennick
