// korval: [labels] = korval(image, nC[, lambda, sigma[, conn8]])
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "mex_binding.h"
#include "pixel_feature_grid.h"
#include "request_limits.h"
#include "segment_pixels.h"

namespace {

// The first element of a non-empty double argument; 1-based position and name
// for the message.
double ReadScalar(const mxArray* argument, int position, const char* name) {
  if (!mxIsDouble(argument))
    mexErrMsgIdAndTxt("korval:type",
                      "Argument %d (%s) must be a double scalar; found an array of another class.",
                      position, name);
  const int dimensionCount = mxGetNumberOfDimensions_700(argument);
  const int* dims = mxGetDimensions_700(argument);
  for (int i = 0; i < dimensionCount; ++i)
    if (dims[i] == 0)
      mexErrMsgIdAndTxt("korval:scalar",
                        "Argument %d (%s) is empty (dimension %d is 0); expected a double scalar.",
                        position, name, i + 1);
  return mxGetPr(argument)[0];
}

// Truncation toward zero, refused when the result leaves the int32 range.
std::int32_t ReadCount(const mxArray* argument, int position, const char* name) {
  const double value = ReadScalar(argument, position, name);
  if (!TruncatesIntoInt32(value))
    mexErrMsgIdAndTxt("korval:range",
                      "Argument %d (%s) is %g; expected a value whose truncation toward zero lies "
                      "in -2147483648 .. 2147483647.",
                      position, name, value);
  return static_cast<std::int32_t>(value);
}

double ReadFinite(const mxArray* argument, int position, const char* name) {
  const double value = ReadScalar(argument, position, name);
  if (!std::isfinite(value))
    mexErrMsgIdAndTxt("korval:range", "Argument %d (%s) is %g; expected a finite value.", position,
                      name, value);
  return value;
}

KorvalRequest ReadArguments(int nrhs, const mxArray* prhs[]) {
  KorvalRequest args;
  args.nC = ReadCount(prhs[1], 2, "nC");
  if (nrhs >= 4) {
    args.lambda = ReadFinite(prhs[2], 3, "lambda");
    args.sigma = ReadFinite(prhs[3], 4, "sigma");
  }
  if (nrhs == 5) args.conn8 = ReadCount(prhs[4], 5, "conn8");
  if (!BalanceLambdaInRange(args.nC, args.lambda))
    mexErrMsgIdAndTxt("korval:range",
                      "nC x lambda is %g (nC = %d, lambda = %g); expected at most 1e300 in "
                      "magnitude.",
                      static_cast<double>(args.nC) * args.lambda, args.nC, args.lambda);
  return args;
}

// Every count the graph and the clustering form must stay within int32.
void CheckImageSize(std::int32_t height, std::int32_t width, std::int32_t channels,
                    std::int32_t conn8) {
  const std::int32_t dims[3] = {height, width, channels};
  for (int i = 0; i < 3; ++i)
    if (dims[i] < 0)
      mexErrMsgIdAndTxt("korval:tooLarge",
                        "Image dimension %d is %d; sizes up to 2147483647 are supported.", i + 1,
                        dims[i]);
  const std::int64_t pixelCount = static_cast<std::int64_t>(height) * width;
  if (!EdgeRoomFits(pixelCount, conn8))
    mexErrMsgIdAndTxt("korval:tooLarge",
                      "Image of %d x %d pixels needs room for %lld edges per pixel, %.4g in "
                      "all; at most 2147483647 are supported.",
                      height, width, static_cast<long long>(EdgeRoomPerPixel(conn8)),
                      static_cast<double>(pixelCount) *
                          static_cast<double>(EdgeRoomPerPixel(conn8)));
  if (!ElementCountFits(pixelCount, channels))
    mexErrMsgIdAndTxt("korval:tooLarge",
                      "Image of %d x %d x %d holds %lld elements; at most 2147483647 are "
                      "supported.",
                      height, width, channels, static_cast<long long>(pixelCount * channels));
}

// Pixel (y, x) gets the channel values at y + H·x + H·W·k, k = 0 … C−1.
void FillGrid(PixelFeatureGrid& grid, const double* image, std::int32_t height, std::int32_t width,
              std::int32_t channels) {
  grid.Allocate(width, height, channels);
  const std::size_t plane = static_cast<std::size_t>(height) * static_cast<std::size_t>(width);
  // A side of 0 beside one near 2^31 would still be walked column by column.
  if (plane == 0) return;
  for (std::int32_t x = 0; x < width; ++x) {
    for (std::int32_t y = 0; y < height; ++y) {
      double* components = grid.Components(y, x, channels);
      const std::size_t first = static_cast<std::size_t>(y) +
                                static_cast<std::size_t>(height) * static_cast<std::size_t>(x);
      for (std::int32_t k = 0; k < channels; ++k)
        components[k] = image[first + plane * static_cast<std::size_t>(k)];
    }
  }
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // Slot 0 is filled whatever the caller asked for.
  (void)nlhs;
  mexPrintf("Quellane Version 0.2!!!\n");
  if (nrhs != 2 && nrhs != 4 && nrhs != 5) {
    mexPrintf("Syntax Error!!!\n");
    mexPrintf("[labels] = korval(image,nC)\n");
    mexPrintf("[labels] = korval(image,nC,lambda,sigma)\n");
    mexErrMsgTxt("[labels] = korval(image,nC,lambda,sigma,conn8)\n");
  }
  if (!mxIsDouble(prhs[0])) mexErrMsgTxt("Input argument must be of type double.");
  const KorvalRequest args = ReadArguments(nrhs, prhs);
  if (mxGetNumberOfDimensions_700(prhs[0]) != 3)
    mexErrMsgTxt("Error:Number of Dimensions is not 3!");
  const int* dims = mxGetDimensions_700(prhs[0]);
  const std::int32_t height = dims[0];
  const std::int32_t width = dims[1];
  const std::int32_t channels = dims[2];
  CheckImageSize(height, width, channels, args.conn8);
  mexPrintf("Size = ( %d , %d ); Dimension = %d\n", width, height, channels);

  std::vector<std::int32_t> labels;
  {
    PixelFeatureGrid grid;
    FillGrid(grid, mxGetPr(prhs[0]), height, width, channels);
    labels = SegmentPixels(std::move(grid), channels, args);
  }

  plhs[0] = mxCreateDoubleMatrix_700(height, width, mxREAL);
  if (labels.empty()) return;  // no pixels: nothing to write, no column to walk
  double* out = mxGetPr(plhs[0]);
  for (std::int32_t x = 0; x < width; ++x)
    for (std::int32_t y = 0; y < height; ++y)
      out[static_cast<std::size_t>(x) * static_cast<std::size_t>(height) +
          static_cast<std::size_t>(y)] =
          labels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
}
