// fennick for the browser module over a row-major label map.  The plug-in
// lays the host's column-major map out as a grid of cols rows; here the
// canvas's row-major map is laid out as it is.  Rows and columns enter the
// boundary test and the distances alike, so both give every pixel the same
// distance (the tests compare the two on maps of unequal sides).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "boundary_distance.h"
#include "call_error.h"
#include "grids.h"
#include "label_checks.h"

namespace {

int CheckLabels(const std::int32_t* labels, std::int32_t width, std::int32_t height,
                double regionCount, CallError* error) {
  if (!fennick::ImageSizeFits(static_cast<std::size_t>(height), static_cast<std::size_t>(width)))
    return Refuse(error, "fennick", "tooLarge",
                  "The label map is %d x %d (width x height); at most %zu pixels are supported",
                  width, height, fennick::kMaxPixels);
  if (!fennick::RegionCountInRange(regionCount))
    return Refuse(error, "fennick", "range",
                  "count must be a number of regions from 0 to 2147483647, got %.15g",
                  regionCount);
  const auto count = static_cast<std::int32_t>(regionCount);
  const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::ptrdiff_t bad = fennick::FirstLabelOutside(labels, pixelCount, count);
  if (bad < 0) return 0;
  const auto x = static_cast<int>(static_cast<std::size_t>(bad) % static_cast<std::size_t>(width));
  const auto y = static_cast<int>(static_cast<std::size_t>(bad) / static_cast<std::size_t>(width));
  if (count == 0)
    return Refuse(error, "fennick", "range",
                  "The label map holds %d at x %d, y %d, but count is 0, which admits no label; "
                  "expected count above the largest label",
                  labels[bad], x, y);
  return Refuse(error, "fennick", "range",
                "The label map holds %d at x %d, y %d; labels must lie in 0 to %d (count %d)",
                labels[bad], x, y, count - 1, count);
}

}  // namespace

// labels and distances: width·height elements, row-major.  Returns 0, or 1
// after filling *error.
extern "C" int spx_fennick(const std::int32_t* labels, std::int32_t width, std::int32_t height,
                           double regionCount, double* distances, CallError* error) {
  if (const int refused = CheckLabels(labels, width, height, regionCount, error)) return refused;
  return RunWithinMemory("fennick", error, [&] {
    const std::size_t pixelCount =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const fennick::LabelView labelMap{height, width, labels};
    fennick::DistanceGrid distanceGrid{height, width, std::vector<double>(pixelCount, 0.0)};
    fennick::ComputeBoundaryDistances(labelMap, distanceGrid);
    std::copy(distanceGrid.distances.begin(), distanceGrid.distances.end(), distances);
    return 0;
  });
}
