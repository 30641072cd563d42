#include "fennick_call.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "boundary_distance.h"
#include "grids.h"
#include "label_checks.h"
#include "refusal.h"

namespace spx_python {
namespace {

constexpr std::int32_t kNoLabel = -1;  // never a valid label, whatever the count

// Whether the value is a whole number that int32 holds.
template <typename T>
bool HoldsInt32(T value) {
  if constexpr (std::is_same_v<T, bool>) {
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    return value >= -2147483648.0 && value < 2147483648.0 && value == std::trunc(value);
  } else if constexpr (std::is_signed_v<T>) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
  } else {
    return value <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
  }
}

// The labels in C order as int32; a label that int32 cannot hold becomes
// kNoLabel, so that the one range check below finds it in its place.
template <typename T>
void CopyLabels(const ArrayView<2>& labels, std::vector<std::int32_t>& out) {
  if constexpr (std::is_same_v<T, std::int32_t>) {
    // The usual case, a C-ordered int32 map, is the grid's layout already.
    if (labels.strides[1] == sizeof(T) &&
        labels.strides[0] == static_cast<std::ptrdiff_t>(sizeof(T) * labels.shape[1])) {
      if (!out.empty()) std::memcpy(out.data(), labels.data, out.size() * sizeof(T));
      return;
    }
  }
  std::size_t i = 0;
  for (std::size_t r = 0; r < labels.shape[0]; ++r) {
    const char* row = labels.data + static_cast<std::ptrdiff_t>(r) * labels.strides[0];
    for (std::size_t c = 0; c < labels.shape[1]; ++c) {
      const T value = LoadElement<T>(row + static_cast<std::ptrdiff_t>(c) * labels.strides[1]);
      out[i++] = HoldsInt32(value) ? static_cast<std::int32_t>(value) : kNoLabel;
    }
  }
}

// The label at (row, col) as the caller gave it, for the refusal.
std::string OriginalLabel(const ArrayView<2>& labels, std::size_t row, std::size_t col) {
  const char* at = labels.data + static_cast<std::ptrdiff_t>(row) * labels.strides[0] +
                   static_cast<std::ptrdiff_t>(col) * labels.strides[1];
  return VisitElementType(labels.type, [&](auto element) {
    return std::to_string(+LoadElement<decltype(element)>(at));
  });
}

}  // namespace

std::vector<double> FennickDistances(const ArrayView<2>& labels, double regionCount,
                                     const char* countName) {
  const std::size_t rows = labels.shape[0];
  const std::size_t cols = labels.shape[1];
  if (!fennick::ImageSizeFits(rows, cols))
    RefuseValue("the label map is %zu x %zu pixels; at most 2147483647 pixels are supported", rows,
                cols);
  if (!fennick::RegionCountInRange(regionCount))
    RefuseValue("%s is %.17g; expected a count from 0 to 2147483647", countName, regionCount);
  const auto count = static_cast<std::int32_t>(regionCount);

  fennick::LabelGrid labelGrid{static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols),
                               std::vector<std::int32_t>(rows * cols)};
  VisitElementType(labels.type,
                   [&](auto element) { CopyLabels<decltype(element)>(labels, labelGrid.labels); });
  const std::ptrdiff_t bad =
      fennick::FirstLabelOutside(labelGrid.labels.data(), labelGrid.labels.size(), count);
  if (bad >= 0) {
    const std::size_t row = static_cast<std::size_t>(bad) / cols;
    const std::size_t col = static_cast<std::size_t>(bad) % cols;
    const std::string label = OriginalLabel(labels, row, col);
    if (count == 0)
      RefuseValue("labels[%zu, %zu] is %s, but %s is 0, which admits no label; expected a "
                  "count above the largest label",
                  row, col, label.c_str(), countName);
    RefuseValue("labels[%zu, %zu] is %s; labels must lie in 0 to %d (%s = %d)", row, col, label.c_str(),
                count - 1, countName, count);
  }

  fennick::DistanceGrid distanceGrid{labelGrid.rows, labelGrid.cols,
                                     std::vector<double>(labelGrid.labels.size())};
  fennick::ComputeBoundaryDistances(labelGrid, distanceGrid);
  return std::move(distanceGrid.distances);
}

}  // namespace spx_python
