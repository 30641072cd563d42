// pimbrel for the browser module: interleaved 8-bit pixels, row-major as a
// canvas holds them, become the row-major planes the plug-in hands
// GrowSuperpixels for the same picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "call_error.h"
#include "call_progress.h"
#include "channel_planes.h"
#include "grow_superpixels.h"
#include "image_checks.h"

namespace {

// The module's style and its own wordings, with sides as a canvas gives them.
const pimbrel::Names kNames = {
    /*image=*/"the image",
    /*regions=*/"regions",
    /*compactness=*/"compactness",
    /*capitalized=*/true,
    /*finalPeriod=*/false,
    /*canvasWording=*/true,
};

}  // namespace

// pixels: pixel p's channel c at p·pixelStride + c.  labels: width·height
// elements, row-major.  The request and the image are decided by the
// project's policy.  reportProgress 1: the pixels absorbed go to the caller
// (call_progress.h).  Returns 0, or 1 after filling *error.
extern "C" int spx_pimbrel(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           std::int32_t channels, std::int32_t pixelStride, double requestedCount,
                           double compactness, std::int32_t reportProgress, std::int32_t* labels,
                           std::int32_t* labelCount, CallError* error) {
  const auto rows = static_cast<std::uint64_t>(height);
  const auto cols = static_cast<std::uint64_t>(width);
  if (const int refused =
          RefuseIf(error, pimbrel::policy::DecideRequest(requestedCount, compactness), kNames))
    return refused;
  if (const int refused = RefuseIf(
          error, pimbrel::policy::DecideImage(rows, cols, static_cast<std::uint64_t>(channels)),
          kNames))
    return refused;
  const auto requested = static_cast<std::int32_t>(requestedCount);
  if (const int refused =
          RefuseIf(error, pimbrel::policy::DecideSeeds(rows, cols, requested), kNames))
    return refused;
  *labelCount = 0;
  const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

  return RunWithinMemory("pimbrel", error, [&] {
    const auto channelCount = static_cast<std::size_t>(channels);
    const auto stride = static_cast<std::size_t>(pixelStride);
    std::vector<double> values;
    const ChannelPlanes planes =
        PlanesFromInterleaved(pixels, pixelCount, channelCount, stride, values);
    CallerProgress progress;
    if (reportProgress != 0)
      GrowSuperpixels(planes, width, height, channels, labels, *labelCount, requested, compactness,
                      progress);
    else
      GrowSuperpixels(planes, width, height, channels, labels, *labelCount, requested,
                      compactness);
    return 0;
  });
}
