#include "korval_call.h"

#include <cstddef>
#include <utility>

#include "pixel_feature_grid.h"
#include "refusal.h"
#include "request_limits.h"
#include "segment_pixels.h"

namespace spx_python {
namespace {

KorvalRequest CheckedRequest(double nSegments, double lambda, double sigma, std::int32_t conn8) {
  if (!TruncatesIntoInt32(nSegments))
    RefuseValue("n_segments is %.17g; expected an integer from -2147483648 to 2147483647",
                nSegments);
  KorvalRequest request;
  request.nC = static_cast<std::int32_t>(nSegments);
  request.lambda = lambda;
  request.sigma = sigma;
  request.conn8 = conn8;
  if (!BalanceLambdaInRange(request.nC, lambda))
    RefuseValue("n_segments * lambda_ is %g (n_segments = %d, lambda_ = %g); expected at most "
                "1e300 in magnitude",
                static_cast<double>(request.nC) * lambda, request.nC, lambda);
  return request;
}

void CheckImageSize(const ArrayView<3>& image, std::int32_t conn8) {
  static const char* const kAxes[3] = {"height", "width", "channel count"};
  for (int axis = 0; axis < 3; ++axis)
    if (image.shape[axis] > static_cast<std::size_t>(kKorvalMaxCount))
      RefuseValue("the image's %s is %zu; at most 2147483647 is supported", kAxes[axis],
                  image.shape[axis]);
  const auto pixelCount = static_cast<std::int64_t>(image.shape[0] * image.shape[1]);
  if (!EdgeRoomFits(pixelCount, conn8))
    RefuseValue("an image of %zu x %zu pixels needs room for %lld edges per pixel, %.4g in all; "
                "at most 2147483647 are supported: segment it in tiles",
                image.shape[0], image.shape[1], static_cast<long long>(EdgeRoomPerPixel(conn8)),
                static_cast<double>(pixelCount) * static_cast<double>(EdgeRoomPerPixel(conn8)));
  if (!ElementCountFits(pixelCount, static_cast<std::int64_t>(image.shape[2])))
    RefuseValue("an image of %zu x %zu x %zu holds %.4g values; at most 2147483647 are "
                "supported: use fewer channels or segment it in tiles",
                image.shape[0], image.shape[1], image.shape[2],
                static_cast<double>(pixelCount) * static_cast<double>(image.shape[2]));
}

// Pixel (y, x) gets the channel values of image[y, x, :], converted to double.
template <typename T>
void FillGrid(PixelFeatureGrid& grid, const ArrayView<3>& image) {
  const auto height = static_cast<std::int32_t>(image.shape[0]);
  const auto width = static_cast<std::int32_t>(image.shape[1]);
  const auto channels = static_cast<std::int32_t>(image.shape[2]);
  grid.Allocate(width, height, channels);
  for (std::int32_t y = 0; y < height; ++y) {
    const char* row = image.data + y * image.strides[0];
    for (std::int32_t x = 0; x < width; ++x) {
      const char* pixel = row + x * image.strides[1];
      double* components = grid.Components(y, x, channels);
      for (std::int32_t k = 0; k < channels; ++k)
        components[k] = static_cast<double>(LoadElement<T>(pixel + k * image.strides[2]));
    }
  }
}

}  // namespace

std::vector<std::int32_t> KorvalLabels(const ArrayView<3>& image, double nSegments, double lambda,
                                       double sigma, std::int32_t conn8) {
  const KorvalRequest request = CheckedRequest(nSegments, lambda, sigma, conn8);
  CheckImageSize(image, conn8);
  PixelFeatureGrid grid;
  VisitElementType(image.type, [&](auto element) { FillGrid<decltype(element)>(grid, image); });
  return SegmentPixels(std::move(grid), static_cast<std::int32_t>(image.shape[2]), request);
}

}  // namespace spx_python
