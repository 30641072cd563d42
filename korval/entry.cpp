// korval: [labels] = korval(image, nC[, lambda, sigma[, conn8]])
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "extract_labels.h"
#include "mex_binding.h"
#include "pixel_feature_grid.h"
#include "pixel_graph.h"
#include "vant_clustering.h"

namespace {

constexpr std::int64_t kInt32Max = 2147483647;
// Beyond this the balancing weight, up to a few times nC·lambda, could overflow
// to infinity, and infinite gains turn into NaN gains that never test current.
constexpr double kMaxBalanceLambda = 1e300;

struct KorvalArguments {
  std::int32_t nC = 0;
  double lambda = 0.5;
  double sigma = 5.0;
  std::int32_t conn8 = 1;
};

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
  if (!(value > -2147483649.0 && value < 2147483648.0))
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

KorvalArguments ReadArguments(int nrhs, const mxArray* prhs[]) {
  KorvalArguments args;
  args.nC = ReadCount(prhs[1], 2, "nC");
  if (nrhs >= 4) {
    args.lambda = ReadFinite(prhs[2], 3, "lambda");
    args.sigma = ReadFinite(prhs[3], 4, "sigma");
  }
  if (nrhs == 5) args.conn8 = ReadCount(prhs[4], 5, "conn8");
  const double balanceLambda = static_cast<double>(args.nC) * args.lambda;
  if (!(std::fabs(balanceLambda) <= kMaxBalanceLambda))
    mexErrMsgIdAndTxt("korval:range",
                      "nC x lambda is %g (nC = %d, lambda = %g); expected at most 1e300 in "
                      "magnitude.",
                      balanceLambda, args.nC, args.lambda);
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
  // Both sides may be near 2^31, so the pixel count is bounded before it is
  // multiplied again: the edge room alone would pass the int64 range.
  const std::int64_t pixelCount = static_cast<std::int64_t>(height) * width;
  const std::int64_t edgesPerPixel = conn8 == 1 ? 4 : 2;
  if (pixelCount > kInt32Max / edgesPerPixel)
    mexErrMsgIdAndTxt("korval:tooLarge",
                      "Image of %d x %d pixels needs room for %lld edges per pixel, %.4g in "
                      "all; at most 2147483647 are supported.",
                      height, width, static_cast<long long>(edgesPerPixel),
                      static_cast<double>(pixelCount) * static_cast<double>(edgesPerPixel));
  const std::int64_t elementCount = pixelCount * channels;
  if (elementCount > kInt32Max)
    mexErrMsgIdAndTxt("korval:tooLarge",
                      "Image of %d x %d x %d holds %lld elements; at most 2147483647 are "
                      "supported.",
                      height, width, channels, static_cast<long long>(elementCount));
}

// Pixel (y, x) gets the channel values at y + H·x + H·W·k, k = 0 … C−1.
void FillGrid(PixelFeatureGrid& grid, const double* image, std::int32_t height, std::int32_t width,
              std::int32_t channels) {
  grid.Allocate(width, height, channels);
  const std::size_t plane = static_cast<std::size_t>(height) * static_cast<std::size_t>(width);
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
  const KorvalArguments args = ReadArguments(nrhs, prhs);
  if (mxGetNumberOfDimensions_700(prhs[0]) != 3)
    mexErrMsgTxt("Error:Number of Dimensions is not 3!");
  const int* dims = mxGetDimensions_700(prhs[0]);
  const std::int32_t height = dims[0];
  const std::int32_t width = dims[1];
  const std::int32_t channels = dims[2];
  CheckImageSize(height, width, channels, args.conn8);
  mexPrintf("Size = ( %d , %d ); Dimension = %d\n", width, height, channels);

  // Declared in the reverse of the order of release: labels, graph, grid, and
  // last the clustering object with the partition it owns.
  VANTLazyGreedy clustering;
  PixelFeatureGrid grid;
  FillGrid(grid, mxGetPr(prhs[0]), height, width, channels);
  PixelGraph graph;
  graph.Build(grid, channels, args.conn8);
  clustering.resultSet = clustering.RunClustering(
      graph.nodeCount, graph, 0, static_cast<double>(channels) * args.sigma,
      static_cast<double>(args.nC) * args.lambda, args.nC);
  const std::vector<std::int32_t> labels = ExtractLabels(*clustering.resultSet);

  plhs[0] = mxCreateDoubleMatrix_700(height, width, mxREAL);
  double* out = mxGetPr(plhs[0]);
  for (std::int32_t x = 0; x < width; ++x)
    for (std::int32_t y = 0; y < height; ++y)
      out[static_cast<std::size_t>(x) * static_cast<std::size_t>(height) +
          static_cast<std::size_t>(y)] =
          labels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
}
