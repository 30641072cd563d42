// Each pixel's Euclidean distance to the nearest boundary pixel of its own
// region.  The nearest boundary pixel of the whole image always belongs to the
// pixel's own region: a monotone 4-connected path from the pixel to any other
// boundary pixel stays inside their bounding box and, where it first leaves
// the pixel's region, passes one of that region's boundary pixels, which is
// therefore no farther.  So one exact distance transform of the image's
// boundary pixels gives every region's distances at once, in time linear in
// the pixel count.
#ifndef FENNICK_BOUNDARY_DISTANCE_H
#define FENNICK_BOUNDARY_DISTANCE_H

#include <cmath>
#include <cstdint>

#include "grids.h"

namespace fennick {

// What a pixel gets when its region has no boundary pixel (a region covering
// the whole image), and the most any pixel gets.
inline constexpr double kDistanceCeiling = 100000000.0;

// The distance stored for an exact squared distance.  The square root is
// monotone, so taking it after the minimum gives the same double as taking
// the least of the per-pair square roots.
inline double DistanceFromSquared(std::int64_t squaredDistance) {
  const double distance = std::sqrt(static_cast<double>(squaredDistance));
  return distance <= kDistanceCeiling ? distance : kDistanceCeiling;
}

// Fills every element of distanceGrid, which must have labelMap's shape.
void ComputeBoundaryDistances(const LabelView& labelMap, DistanceGrid& distanceGrid);

}  // namespace fennick

#endif
