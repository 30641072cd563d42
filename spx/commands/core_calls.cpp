#include "commands/core_calls.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "boundary_distance.h"
#include "channel_planes.h"
#include "commands/policy.h"
#include "grids.h"
#include "grow_superpixels.h"
#include "io/spx_error.h"
#include "memory_hints.h"
#include "pixel_feature_grid.h"
#include "segment_pixels.h"

namespace spx {

namespace {

// A core's failed allocation ends this input only, reported as the host
// reported it when the plug-in ran out of memory.
template <typename Call>
auto OrOutOfMemory(const char* name, Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    throw InputError(std::string(name) + " ran out of memory");
  }
}

std::int32_t CountOf(const std::vector<std::int32_t>& labels) {
  std::int32_t largest = -1;
  for (const std::int32_t label : labels) largest = std::max(largest, label);
  return largest + 1;
}

}  // namespace

Segmentation RunKorval(const Image& image, const KorvalParameters& parameters,
                       const CallProgress& progress) {
  CheckKorvalImage(image, parameters);
  KorvalRequest request;
  request.nC = parameters.regions;
  request.lambda = parameters.lambda;
  request.sigma = parameters.sigma;
  request.conn8 = parameters.connectivity == 8 ? 1 : 0;
  Segmentation out;
  out.map.width = image.width;
  out.map.height = image.height;
  // A gray image goes in as its one channel.  The plug-in takes no 2-D
  // image, so MATLAB's users give it the channel twice; that doubles every
  // distance and the kernel's width alike, exactly, so the labels are the
  // same (the Python and browser modules take the one channel too).
  out.map.labels = OrOutOfMemory("korval", [&] {
    const std::int32_t channels = image.channels;
    PixelFeatureGrid grid;
    grid.Allocate(image.width, image.height, channels);
    const std::uint8_t* pixel = image.pixels.data();
    for (std::int32_t y = 0; y < image.height; ++y)
      for (std::int32_t x = 0; x < image.width; ++x) {
        double* components = grid.Components(y, x, channels);
        for (std::int32_t k = 0; k < channels; ++k) components[k] = *pixel++;
      }
    CallProgressObserver observer(progress);
    return SegmentPixels(std::move(grid), channels, request, progress ? &observer : nullptr);
  });
  out.labelCount = CountOf(out.map.labels);
  return out;
}

Segmentation RunPimbrel(const Image& image, const PimbrelParameters& parameters,
                        const CallProgress& progress) {
  CheckPimbrelImage(image, parameters);
  const std::size_t pixelCount = image.PixelCount();
  const auto channels = static_cast<std::size_t>(image.channels);
  Segmentation out;
  out.map.width = image.width;
  out.map.height = image.height;
  OrOutOfMemory("pimbrel", [&] {
    std::vector<double> values;
    const ChannelPlanes planes =
        PlanesFromInterleaved(image.pixels.data(), pixelCount, channels, channels, values);
    // The labels, too, are read at pixels anywhere.
    AssignAdvised(out.map.labels, pixelCount, std::int32_t{0});
    if (progress) {
      CallProgressObserver observer(progress);
      GrowSuperpixels(planes, image.width, image.height, image.channels, out.map.labels.data(),
                      out.labelCount, parameters.regions, parameters.compactness, observer);
    } else {
      GrowSuperpixels(planes, image.width, image.height, image.channels, out.map.labels.data(),
                      out.labelCount, parameters.regions, parameters.compactness);
    }
  });
  return out;
}

DistanceMap RunFennick(const Segmentation& segmentation) {
  const LabelMap& map = segmentation.map;
  CheckFennickLabels(segmentation);
  DistanceMap out;
  out.width = map.width;
  out.height = map.height;
  out.values = OrOutOfMemory("fennick", [&] {
    const fennick::LabelView labels{map.height, map.width, map.labels.data()};
    fennick::DistanceGrid distances{map.height, map.width, std::vector<double>(map.labels.size())};
    fennick::ComputeBoundaryDistances(labels, distances);
    return std::move(distances.distances);
  });
  return out;
}

}  // namespace spx
