// A check of the test reference itself, not of the plug-in.  The plug-in
// measures every pixel against the boundary pixels of all regions in one
// transform, while the reference searches only the pixel's own region; the
// plug-in's tests compare the two, which is sound only if both searches give
// the same distances.  No change to the plug-in can make this fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "exhaustive_regions.h"
#include "label_maps.h"

namespace {

std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits(values.size());
  if (!values.empty()) std::memcpy(bits.data(), values.data(), values.size() * sizeof(double));
  return bits;
}

TEST(ExhaustiveReference, NearestOwnBoundaryIsNearestBoundaryOfAnyRegion) {
  for (const LabelMap& map : LabelMapCorpus(600, 99u)) {
    const fennick::DistanceGrid own = exhaustive::Distances(map.grid, map.regionCount);
    const fennick::DistanceGrid any = exhaustive::DistancesToAnyBoundary(map.grid, map.regionCount);
    ASSERT_EQ(Bits(own.distances), Bits(any.distances)) << map.name;
  }
}

}  // namespace
