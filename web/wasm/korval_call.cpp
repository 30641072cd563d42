// korval for the browser module: interleaved values, row-major as a canvas
// holds them, fill the feature grid the plug-in fills for the same picture
// (pixel y·width + x holds its channels in order), then the one segmentation
// path every way in shares.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "call_error.h"
#include "pixel_feature_grid.h"
#include "request_limits.h"
#include "segment_pixels.h"

namespace {

struct KorvalArguments {
  double regions;
  double lambda;
  double sigma;
  std::int32_t connectivity;  // 4 or 8, checked by the caller
};

int ReadRequest(const KorvalArguments& arguments, KorvalRequest& request, CallError* error) {
  if (!TruncatesIntoInt32(arguments.regions))
    return Refuse(error, "korval", "range",
                  "regions is %g; expected a number whose truncation toward zero lies in "
                  "-2147483648 .. 2147483647",
                  arguments.regions);
  if (!std::isfinite(arguments.lambda))
    return Refuse(error, "korval", "range", "lambda is %g; expected a finite number",
                  arguments.lambda);
  if (!std::isfinite(arguments.sigma))
    return Refuse(error, "korval", "range", "sigma is %g; expected a finite number",
                  arguments.sigma);
  request.nC = static_cast<std::int32_t>(arguments.regions);
  request.lambda = arguments.lambda;
  request.sigma = arguments.sigma;
  request.conn8 = arguments.connectivity == 8 ? 1 : 0;
  if (!BalanceLambdaInRange(request.nC, request.lambda))
    return Refuse(error, "korval", "range",
                  "regions x lambda is %g (regions = %d, lambda = %g); expected at most 1e300 "
                  "in magnitude",
                  static_cast<double>(request.nC) * request.lambda, request.nC, request.lambda);
  return 0;
}

int CheckShape(std::int32_t width, std::int32_t height, std::int32_t channels,
               std::int32_t conn8, CallError* error) {
  // The plug-in sees a one-channel image as height x width, without the third
  // dimension it requires.
  if (channels < 2)
    return Refuse(error, "korval", "size",
                  "korval takes images of 2 or more channels (a colour image); found %d "
                  "channel",
                  channels);
  const std::int64_t pixelCount = static_cast<std::int64_t>(width) * height;
  if (!EdgeRoomFits(pixelCount, conn8))
    return Refuse(error, "korval", "tooLarge",
                  "The image of %d x %d pixels needs room for %lld edges per pixel, %.4g in all; "
                  "at most 2147483647 are supported",
                  width, height, static_cast<long long>(EdgeRoomPerPixel(conn8)),
                  static_cast<double>(pixelCount) * static_cast<double>(EdgeRoomPerPixel(conn8)));
  if (!ElementCountFits(pixelCount, channels))
    return Refuse(error, "korval", "tooLarge",
                  "The image of %d x %d x %d holds %lld values; at most 2147483647 are supported",
                  width, height, channels, static_cast<long long>(pixelCount * channels));
  return 0;
}

template <typename Value>
void FillGrid(PixelFeatureGrid& grid, const Value* values, std::int32_t width,
              std::int32_t height, std::int32_t channels, std::int32_t pixelStride) {
  grid.Allocate(width, height, channels);
  const auto stride = static_cast<std::size_t>(pixelStride);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      double* components = grid.Components(y, x, channels);
      const Value* pixel =
          values + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * stride;
      for (std::int32_t k = 0; k < channels; ++k) components[k] = static_cast<double>(pixel[k]);
    }
  }
}

template <typename Value>
int Segment(const Value* values, std::int32_t width, std::int32_t height, std::int32_t channels,
            std::int32_t pixelStride, const KorvalArguments& arguments, std::int32_t* labels,
            CallError* error) {
  KorvalRequest request;
  if (const int refused = ReadRequest(arguments, request, error)) return refused;
  if (const int refused = CheckShape(width, height, channels, request.conn8, error))
    return refused;
  return RunWithinMemory("korval", error, [&] {
    std::vector<std::int32_t> result;
    {
      PixelFeatureGrid grid;
      FillGrid(grid, values, width, height, channels, pixelStride);
      result = SegmentPixels(std::move(grid), channels, request);
    }
    std::copy(result.begin(), result.end(), labels);
    return 0;
  });
}

}  // namespace

// values: pixel p's channel c at p·pixelStride + c; 8-bit values or doubles,
// used as they are.  labels: width·height elements, row-major.  Returns 0, or
// 1 after filling *error.
extern "C" int spx_korval_bytes(const std::uint8_t* values, std::int32_t width,
                                std::int32_t height, std::int32_t channels,
                                std::int32_t pixelStride, double regions, double lambda,
                                double sigma, std::int32_t connectivity, std::int32_t* labels,
                                CallError* error) {
  return Segment(values, width, height, channels, pixelStride,
                 KorvalArguments{regions, lambda, sigma, connectivity}, labels, error);
}

extern "C" int spx_korval_doubles(const double* values, std::int32_t width, std::int32_t height,
                                  std::int32_t channels, std::int32_t pixelStride, double regions,
                                  double lambda, double sigma, std::int32_t connectivity,
                                  std::int32_t* labels, CallError* error) {
  return Segment(values, width, height, channels, pixelStride,
                 KorvalArguments{regions, lambda, sigma, connectivity}, labels, error);
}
