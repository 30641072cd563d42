#include "pimbrel_call.h"

#include <cstddef>
#include <cstdint>

#include "channel_planes.h"
#include "grow_superpixels.h"
#include "image_checks.h"
#include "memory_hints.h"
#include "refusal.h"

namespace spx_python {
namespace {

// The Python functions' style: no capital, no final period.
const pimbrel::Names kNames = {
    /*image=*/"the image",
    /*regions=*/"n_segments",
    /*compactness=*/"compactness",
    /*capitalized=*/false,
    /*finalPeriod=*/false,
    /*canvasWording=*/false,
};

}  // namespace

PimbrelResult PimbrelLabels(const ArrayView<3>& image, double requestedCount, double compactness) {
  const std::size_t height = image.shape[0];
  const std::size_t width = image.shape[1];
  const std::size_t channels = image.shape[2];
  RaiseIfRefused(pimbrel::policy::DecideRequest(requestedCount, compactness), kNames);
  RaiseIfRefused(pimbrel::policy::DecideImage(height, width, channels), kNames);
  const auto requested = static_cast<std::int32_t>(requestedCount);
  RaiseIfRefused(pimbrel::policy::DecideSeeds(height, width, requested), kNames);
  PimbrelResult result;
  const std::size_t pixelCount = height * width;

  std::vector<double> values;
  const ChannelPlanes planes =
      PlanesFilledBy(pixelCount, channels, values, [&](std::size_t c, double* plane) {
        for (std::size_t y = 0; y < height; ++y) {
          const char* row = image.data + static_cast<std::ptrdiff_t>(y) * image.strides[0] +
                            static_cast<std::ptrdiff_t>(c) * image.strides[2];
          for (std::size_t x = 0; x < width; ++x)
            plane[y * width + x] = static_cast<double>(LoadElement<std::uint8_t>(
                row + static_cast<std::ptrdiff_t>(x) * image.strides[1]));
        }
      });
  // The growing reaches the labels, like the planes, at pixels anywhere in
  // the image: their block goes onto large pages too.
  AssignAdvised(result.labels, pixelCount, std::int32_t{0});
  GrowSuperpixels(planes, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                  static_cast<std::int32_t>(channels), result.labels.data(), result.labelCount,
                  requested, compactness);
  return result;
}

}  // namespace spx_python
