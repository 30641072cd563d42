// pimbrel for the browser module: interleaved 8-bit pixels, row-major as a
// canvas holds them, become the row-major planes the plug-in hands
// GrowSuperpixels for the same picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "call_error.h"
#include "channel_planes.h"
#include "grow_superpixels.h"
#include "image_limits.h"

namespace {

int CheckShape(std::int32_t width, std::int32_t height, std::int32_t channels, CallError* error) {
  const auto rows = static_cast<std::size_t>(height);
  const auto cols = static_cast<std::size_t>(width);
  if (!SidesFit(rows, cols))
    return Refuse(error, "pimbrel", "tooLarge",
                  "The image is %d x %d pixels (width x height); at most 65536 on each side are "
                  "supported",
                  width, height);
  if (rows * cols > kPimbrelMaxPixels)
    return Refuse(error, "pimbrel", "tooLarge",
                  "The image has %llu pixels; at most 2147483647 are supported",
                  static_cast<unsigned long long>(rows) * cols);
  if (!PlanesFit(rows * cols, static_cast<std::size_t>(channels)))
    return Refuse(error, "pimbrel", "tooLarge",
                  "The image has %d channels of %zu pixels each; that is more values than the "
                  "module can hold",
                  channels, rows * cols);
  return 0;
}

}  // namespace

// pixels: pixel p's channel c at p·pixelStride + c.  labels: width·height
// elements, row-major.  Returns 0, or 1 after filling *error.
extern "C" int spx_pimbrel(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           std::int32_t channels, std::int32_t pixelStride, double requestedCount,
                           double compactness, std::int32_t* labels, std::int32_t* labelCount,
                           CallError* error) {
  if (const int refused = CheckShape(width, height, channels, error)) return refused;
  const std::int32_t requested = TruncateRequestedCount(requestedCount);
  *labelCount = 0;
  const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixelCount == 0) return 0;

  return RunWithinMemory("pimbrel", error, [&] {
    const auto channelCount = static_cast<std::size_t>(channels);
    const auto stride = static_cast<std::size_t>(pixelStride);
    std::vector<double> values(pixelCount * channelCount);
    ChannelPlanes planes;
    planes.plane.resize(channelCount);
    for (std::size_t c = 0; c < channelCount; ++c) {
      double* plane = values.data() + c * pixelCount;
      for (std::size_t p = 0; p < pixelCount; ++p)
        plane[p] = static_cast<double>(pixels[p * stride + c]);
      planes.plane[c] = plane;
    }
    GrowSuperpixels(planes, width, height, channels, labels, *labelCount, requested, compactness);
    return 0;
  });
}
