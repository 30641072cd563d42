// korval called as the host calls it: through the plug-in file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <string>
#include <vector>

#include "extract_labels.h"
#include "feature_grid_of.h"
#include "mexhost.h"
#include "pixel_graph.h"
#include "plugin_checks.h"
#include "plugin_path.h"
#include "test_images.h"
#include "vant_clustering.h"

namespace {

using mexhost::ArrayPtr;
using mexhost::MakeArray;
using mexhost::MakeScalar;

const char kBanner[] = "Quellane Version 0.2!!!\n";

class KorvalPlugin : public testing::Test {
 protected:
  mexhost::CallResult Call(const std::vector<const mxArray*>& inputs,
                           const mexhost::AllocationLimit& limit = {}, int nlhs = 1) {
    return plugin.Call(nlhs, inputs, limit);
  }
  // A successful call's label matrix, with standard output captured.
  std::vector<double> Labels(const std::vector<const mxArray*>& inputs,
                             std::string* out = nullptr) {
    testing::internal::CaptureStdout();
    mexhost::CallResult result = Call(inputs);
    const std::string stdoutText = testing::internal::GetCapturedStdout();
    if (out != nullptr) *out = stdoutText;
    EXPECT_TRUE(result.ok()) << result.errorId << ": " << result.errorMessage;
    ExpectNothingLeftToTheHost(result);
    if (!result.ok() || result.outputs.empty() || !result.outputs[0]) return {};
    return mexhost::ValuesOf<double>(result.outputs[0].get());
  }

  mexhost::Plugin plugin{PluginPath("korval")};
};

ArrayPtr DoubleImage(std::size_t height, std::size_t width, std::size_t channels,
                     const std::vector<double>& columnMajor) {
  return MakeArray<double>({height, width, channels}, columnMajor);
}

// A deterministic 3-channel pattern with some structure.
ArrayPtr PatternImage(std::size_t height, std::size_t width) {
  std::vector<double> data(height * width * 3);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<double>((i * 37 + i / 7) % 23);
  return DoubleImage(height, width, 3, data);
}

ArrayPtr PhotoCrop(int width, int height, int levels = 256) {
  const TestImage crop = Crop(LoadTestImage(SharedPhoto("coffee.png")), 40, 30, width, height);
  std::vector<double> data = ColumnMajor<double>(crop);
  const double step = 256.0 / levels;
  for (double& v : data) v = std::floor(v / step) * step;
  return DoubleImage(height, width, crop.channels, data);
}

// Number of 4- or 8-connected components of equal label; each label's pixels
// form one component exactly when this equals the number of labels.
int Components(const std::vector<double>& labels, int height, int width, bool eight) {
  std::vector<char> seen(labels.size(), 0);
  int components = 0;
  for (int start = 0; start < height * width; ++start) {
    if (seen[start]) continue;
    ++components;
    std::queue<int> queue;
    queue.push(start);
    seen[start] = 1;
    while (!queue.empty()) {
      const int p = queue.front();
      queue.pop();
      const int x = p / height, y = p % height;  // column-major
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          if ((dx == 0) == (dy == 0) && !(eight && dx != 0)) continue;
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const int q = nx * height + ny;
          if (!seen[q] && labels[q] == labels[p]) {
            seen[q] = 1;
            queue.push(q);
          }
        }
    }
  }
  return components;
}

// Labels are 0 … K−1 with every value used; returns K.
int CheckConsecutive(const std::vector<double>& labels) {
  double top = -1;
  for (double v : labels) top = std::max(top, v);
  std::vector<char> used(static_cast<std::size_t>(top + 1), 0);
  for (double v : labels) {
    EXPECT_EQ(v, std::floor(v));
    EXPECT_GE(v, 0.0);
    used[static_cast<std::size_t>(v)] = 1;
  }
  for (char u : used) EXPECT_TRUE(u);
  return static_cast<int>(used.size());
}

TEST_F(KorvalPlugin, WrongArgumentCountsPrintTheUsage) {
  const ArrayPtr image = PatternImage(2, 2);
  const ArrayPtr scalar = MakeScalar(1);
  const std::string usage = std::string(kBanner) + "Syntax Error!!!\n" +
                            "[labels] = korval(image,nC)\n" +
                            "[labels] = korval(image,nC,lambda,sigma)\n";
  for (std::size_t count : {0u, 1u, 3u, 6u}) {
    std::vector<const mxArray*> inputs(count, scalar.get());
    if (count > 0) inputs[0] = image.get();
    const mexhost::CallResult result = Call(inputs);
    EXPECT_TRUE(result.failed) << count;
    EXPECT_EQ(result.printed, usage) << count;
    EXPECT_EQ(result.errorId, "") << count;
    EXPECT_EQ(result.errorMessage, "[labels] = korval(image,nC,lambda,sigma,conn8)\n") << count;
  }
}

TEST_F(KorvalPlugin, RefusesArgumentsInOrder) {
  const ArrayPtr flat = MakeArray<double>({2, 3}, std::vector<double>(6, 1.0));
  const ArrayPtr integerFlat = MakeArray<std::int32_t>({2, 3}, std::vector<std::int32_t>(6, 1));
  const ArrayPtr image = PatternImage(3, 4);
  const ArrayPtr empty = mexhost::MakeEmpty();
  const ArrayPtr intScalar = MakeArray<std::int32_t>({1, 1}, {5});
  const ArrayPtr nan = MakeScalar(std::numeric_limits<double>::quiet_NaN());
  const ArrayPtr inf = MakeScalar(std::numeric_limits<double>::infinity());
  const ArrayPtr five = MakeScalar(5), half = MakeScalar(0.5), one = MakeScalar(1);
  const ArrayPtr big = MakeScalar(2147483648.0), low = MakeScalar(-2147483649.0);
  const ArrayPtr edgeHigh = MakeScalar(2147483647.9), hugeLambda = MakeScalar(1e300);
  struct Case {
    const char* what;
    std::vector<const mxArray*> inputs;
    const char* id;
    const char* message;  // prefix
  } cases[] = {
      {"integer image",
       {integerFlat.get(), empty.get()},
       "",
       "Input argument must be of type double."},
      {"2-D image", {flat.get(), five.get()}, "", "Error:Number of Dimensions is not 3!"},
      {"empty nC", {image.get(), empty.get()}, "korval:scalar", "Argument 2 (nC) is empty"},
      {"empty nC before dims",
       {flat.get(), empty.get()},
       "korval:scalar",
       "Argument 2 (nC) is empty"},
      {"int32 nC",
       {image.get(), intScalar.get()},
       "korval:type",
       "Argument 2 (nC) must be a double"},
      {"NaN nC", {image.get(), nan.get()}, "korval:range", "Argument 2 (nC) is nan"},
      {"nC 2^31", {image.get(), big.get()}, "korval:range", "Argument 2 (nC) is 2.14748e+09"},
      {"nC below -2^31", {image.get(), low.get()}, "korval:range", "Argument 2 (nC)"},
      {"infinite lambda",
       {image.get(), five.get(), inf.get(), half.get()},
       "korval:range",
       "Argument 3 (lambda) is inf"},
      {"NaN sigma",
       {image.get(), five.get(), half.get(), nan.get()},
       "korval:range",
       "Argument 4 (sigma) is nan"},
      {"empty sigma",
       {image.get(), five.get(), half.get(), empty.get()},
       "korval:scalar",
       "Argument 4 (sigma) is empty"},
      {"conn8 2^31",
       {image.get(), five.get(), half.get(), half.get(), big.get()},
       "korval:range",
       "Argument 5 (conn8)"},
      {"int32 conn8",
       {image.get(), five.get(), half.get(), half.get(), intScalar.get()},
       "korval:type",
       "Argument 5 (conn8)"},
      {"nC x lambda too large",
       {image.get(), five.get(), hugeLambda.get(), one.get()},
       "korval:range",
       "nC x lambda is 5e+300"},
  };
  for (const Case& c : cases) {
    const mexhost::CallResult result = Call(c.inputs);
    EXPECT_TRUE(result.failed) << c.what;
    EXPECT_EQ(result.printed, kBanner) << c.what;
    EXPECT_EQ(result.errorId, c.id) << c.what;
    EXPECT_EQ(result.errorMessage.rfind(c.message, 0), 0u) << c.what << ": " << result.errorMessage;
    EXPECT_FALSE(result.outputs[0]) << c.what;
  }
  // The largest values that truncate into range are accepted.
  EXPECT_TRUE(Call({image.get(), edgeHigh.get(), half.get(), one.get(), edgeHigh.get()}).ok());
}

TEST_F(KorvalPlugin, PrintsColumnsRowsAndChannelsAndReturnsRowsByColumns) {
  const ArrayPtr image = PatternImage(2, 3);
  const ArrayPtr nC = MakeScalar(2);
  const mexhost::CallResult result = Call({image.get(), nC.get()});
  ASSERT_TRUE(result.ok()) << result.errorMessage;
  EXPECT_EQ(result.printed, std::string(kBanner) + "Size = ( 3 , 2 ); Dimension = 3\n");
  EXPECT_EQ(mexhost::DimsOf(result.outputs[0].get()), (std::vector<std::size_t>{2, 3}));
}

TEST_F(KorvalPlugin, PhotoGivesExactlyNcConnectedLabelsDeterministically) {
  const ArrayPtr photo = PhotoCrop(96, 64);
  const ArrayPtr nC = MakeScalar(40);
  const mexhost::CallResult first = Call({photo.get(), nC.get()});
  ASSERT_TRUE(first.ok()) << first.errorMessage;
  EXPECT_EQ(mexhost::DimsOf(first.outputs[0].get()), (std::vector<std::size_t>{64, 96}));
  const std::vector<double> labels = mexhost::ValuesOf<double>(first.outputs[0].get());
  EXPECT_EQ(CheckConsecutive(labels), 40);
  EXPECT_EQ(Components(labels, 64, 96, true), 40);
  EXPECT_EQ(Labels({photo.get(), nC.get()}), labels);

  // Defaults are lambda 0.5, sigma 5, conn8 1.
  const ArrayPtr lambda = MakeScalar(0.5), sigma = MakeScalar(5.0), conn8 = MakeScalar(1);
  EXPECT_EQ(Labels({photo.get(), nC.get(), lambda.get(), sigma.get()}), labels);
  EXPECT_EQ(Labels({photo.get(), nC.get(), lambda.get(), sigma.get(), conn8.get()}), labels);

  const ArrayPtr four = MakeScalar(0);
  const std::vector<double> fourLabels =
      Labels({photo.get(), nC.get(), lambda.get(), sigma.get(), four.get()});
  EXPECT_EQ(CheckConsecutive(fourLabels), 40);
  EXPECT_EQ(Components(fourLabels, 64, 96, false), 40);
  EXPECT_NE(fourLabels, labels);
}

TEST_F(KorvalPlugin, HoldsAtMost150BytesPerPixelOfItsOwn) {
  // The features, the graph's edges and the heap are never all held at once:
  // the heap is built in the edges' array once the features are gone.
  for (const double conn8 : {1.0, 0.0}) {
    const ArrayPtr photo = PhotoCrop(481, 321);
    const ArrayPtr nC = MakeScalar(200), lambda = MakeScalar(0.5), sigma = MakeScalar(5.0),
                   connectivity = MakeScalar(conn8);
    const mexhost::CallResult result =
        Call({photo.get(), nC.get(), lambda.get(), sigma.get(), connectivity.get()});
    ASSERT_TRUE(result.ok()) << result.errorMessage;
    const double perPixel = static_cast<double>(result.peakOwnBytes) / (481.0 * 321.0);
    EXPECT_GT(perPixel, 0.0);
    EXPECT_LE(perPixel, 150.0) << "conn8 " << conn8;
    RecordProperty(conn8 == 1.0 ? "bytes_per_pixel_conn8" : "bytes_per_pixel_conn4",
                   std::to_string(perPixel));
  }
}

TEST_F(KorvalPlugin, TruncatesCountsAndConnectivity) {
  const ArrayPtr image = PhotoCrop(40, 30);
  const ArrayPtr lambda = MakeScalar(0.7), sigma = MakeScalar(3.0);
  auto labels = [&](double nC, double conn8) {
    const ArrayPtr nCArray = MakeScalar(nC), conn8Array = MakeScalar(conn8);
    return Labels({image.get(), nCArray.get(), lambda.get(), sigma.get(), conn8Array.get()});
  };
  const std::vector<double> eight = labels(10, 1);
  const std::vector<double> four = labels(10, 0);
  EXPECT_NE(eight, four);
  EXPECT_EQ(labels(10, 1.5), eight);
  for (double conn8 : {0.99, 2.0, -1.0}) EXPECT_EQ(labels(10, conn8), four) << conn8;
  // nC 10.9 is 10 both as the target and in the balancing scale 10 × lambda.
  EXPECT_EQ(labels(10.9, 1), eight);
  EXPECT_EQ(CheckConsecutive(eight), 10);
}

TEST_F(KorvalPlugin, PassesTheDerivedValuesToTheClustering) {
  // kernelSigma = C × sigma, balanceLambda = truncated nC × lambda, target nC.
  const TestImage crop = Crop(LoadTestImage(SharedPhoto("coffee.png")), 200, 100, 40, 30);
  PixelFeatureGrid grid = FeatureGridOf(crop);
  PixelGraph graph;
  graph.Build(grid, crop.channels, 0);
  VANTLazyGreedy clustering;
  clustering.resultSet = clustering.RunClustering(graph.nodeCount, graph, 0, 3 * 3.0, 10 * 0.7, 10);
  const std::vector<int> expected = ExtractLabels(*clustering.resultSet);

  const ArrayPtr image = MakeArray<double>({30, 40, 3}, ColumnMajor<double>(crop));
  const ArrayPtr nC = MakeScalar(10.9), lambda = MakeScalar(0.7), sigma = MakeScalar(3.0),
                 conn8 = MakeScalar(0.0);
  const std::vector<double> labels =
      Labels({image.get(), nC.get(), lambda.get(), sigma.get(), conn8.get()});
  ASSERT_EQ(labels.size(), expected.size());
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 30; ++y)
      ASSERT_EQ(labels[x * 30 + y], expected[y * 40 + x]) << y << "," << x;
}

TEST_F(KorvalPlugin, ManyExactTies) {
  struct Case {
    const char* what;
    ArrayPtr image;
    int height, width, nC;
  };
  std::vector<Case> cases;
  cases.push_back({"photo in 4 levels", PhotoCrop(120, 90, 4), 90, 120, 60});
  cases.push_back({"photo in 2 levels", PhotoCrop(64, 48, 2), 48, 64, 25});
  cases.push_back({"constant", DoubleImage(30, 40, 3, std::vector<double>(3600, 7.0)), 30, 40, 12});
  for (const Case& c : cases) {
    for (double conn8 : {0.0, 1.0}) {
      const ArrayPtr nC = MakeScalar(c.nC), lambda = MakeScalar(0.5), sigma = MakeScalar(5.0),
                     conn = MakeScalar(conn8);
      std::string out;
      const std::vector<double> labels =
          Labels({c.image.get(), nC.get(), lambda.get(), sigma.get(), conn.get()}, &out);
      const int count = CheckConsecutive(labels);
      // Drops can empty the heap early; then "Empty" says so.
      if (out.empty()) {
        EXPECT_EQ(count, c.nC) << c.what << " conn8 " << conn8;
      } else {
        EXPECT_EQ(out, "Empty\n") << c.what;
      }
      EXPECT_GE(count, c.nC) << c.what;
      EXPECT_EQ(Components(labels, c.height, c.width, conn8 == 1.0), count) << c.what;
      EXPECT_EQ(Labels({c.image.get(), nC.get(), lambda.get(), sigma.get(), conn.get()}), labels);
    }
  }
}

TEST_F(KorvalPlugin, SmallShapes) {
  const ArrayPtr image = PatternImage(3, 4);
  const ArrayPtr many = MakeScalar(12), one = MakeScalar(1), zero = MakeScalar(0);
  // No merge: pixel (y, x) keeps its node number y·W + x.
  const std::vector<double> identity = Labels({image.get(), many.get()});
  ASSERT_EQ(identity.size(), 12u);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(identity[x * 3 + y], y * 4 + x);
  EXPECT_EQ(Labels({image.get(), one.get()}), std::vector<double>(12, 0.0));

  // Without an output requested, slot 0 still receives the labels.
  const mexhost::CallResult noOutput = Call({image.get(), many.get()}, {}, 0);
  ASSERT_TRUE(noOutput.ok());
  ASSERT_TRUE(noOutput.outputs[0]);
  EXPECT_EQ(mexhost::ValuesOf<double>(noOutput.outputs[0].get()), identity);

  const ArrayPtr pixel = DoubleImage(1, 1, 3, {1, 2, 3});
  std::string out;
  EXPECT_EQ(Labels({pixel.get(), zero.get()}, &out), std::vector<double>{0.0});
  EXPECT_EQ(out, "Empty\n");

  for (const std::vector<std::size_t>& dims :
       {std::vector<std::size_t>{0, 4, 3}, std::vector<std::size_t>{3, 0, 3}}) {
    const ArrayPtr emptyImage = mexhost::MakeArray(mxDOUBLE_CLASS, dims);
    const mexhost::CallResult result = Call({emptyImage.get(), one.get()});
    ASSERT_TRUE(result.ok()) << result.errorMessage;
    EXPECT_EQ(mexhost::DimsOf(result.outputs[0].get()),
              (std::vector<std::size_t>{dims[0], dims[1]}));
  }
}

// Found by fuzzing: no pixels, one side at the int32 limit.  Nothing is held
// per row or column (a row table would take 16 GiB), and the clustering still
// runs on its zero nodes, so a negative nC reports the empty heap.
TEST_F(KorvalPlugin, ImageWithoutPixelsHoldsNothingPerRowOrColumn) {
  mexhost::AllocationLimit smallBlocks;
  smallBlocks.maxBlockBytes = 1 << 16;
  for (const std::vector<std::size_t>& dims :
       {std::vector<std::size_t>{2147483647, 0, 3}, std::vector<std::size_t>{0, 2147483647, 3}}) {
    for (double nC : {1.0, -1.0}) {
      const ArrayPtr emptyImage = mexhost::MakeArray(mxDOUBLE_CLASS, dims);
      const ArrayPtr count = MakeScalar(nC);
      testing::internal::CaptureStdout();
      const mexhost::CallResult result = Call({emptyImage.get(), count.get()}, smallBlocks);
      const std::string out = testing::internal::GetCapturedStdout();
      ASSERT_TRUE(result.ok()) << dims[0] << " x " << dims[1] << ": " << result.errorMessage;
      EXPECT_EQ(mexhost::DimsOf(result.outputs[0].get()),
                (std::vector<std::size_t>{dims[0], dims[1]}));
      EXPECT_EQ(out, nC < 0 ? "Empty\n" : "") << dims[0] << " x " << dims[1];
    }
  }
}

TEST_F(KorvalPlugin, ComplexImageUsesItsRealPart) {
  const std::size_t count = 5 * 6 * 3;
  std::vector<double> real(count), imaginary(count);
  for (std::size_t i = 0; i < count; ++i) {
    real[i] = static_cast<double>((i * 13) % 17);
    imaginary[i] = static_cast<double>((i * 7) % 5) * 100.0;
  }
  const ArrayPtr complexImage = MakeArray<double>({5, 6, 3}, real, &imaginary);
  const ArrayPtr realImage = MakeArray<double>({5, 6, 3}, real);
  const ArrayPtr nC = MakeScalar(4);
  EXPECT_EQ(Labels({complexImage.get(), nC.get()}), Labels({realImage.get(), nC.get()}));
}

TEST_F(KorvalPlugin, OutOfMemoryAtAnyAllocationUnwindsCleanly) {
  const ArrayPtr image = PatternImage(6, 5);
  const ArrayPtr nC = MakeScalar(3);
  const mexhost::CallResult enough =
      ExpectEveryAllocationFailureEndsTheCallCleanly(plugin, 1, {image.get(), nC.get()});
  EXPECT_GT(enough.allocations, 3);
}

TEST_F(KorvalPlugin, RefusesImagesBeyondThe32BitCounts) {
  const ArrayPtr nC = MakeScalar(4);
  const ArrayPtr four = MakeScalar(0), half = MakeScalar(0.5);
  struct Case {
    std::vector<std::size_t> dims;
    bool eight;
    const char* message;
  } cases[] = {
      {{23171, 23171, 1 + 1},
       true,
       "Image of 23171 x 23171 pixels needs room for 4 edges per pixel, 2.148e+09 in all"},
      {{32768, 32768, 2},
       false,
       "Image of 32768 x 32768 pixels needs room for 2 edges per pixel, 2.147e+09 in all"},
      // Found by fuzzing: the edge room of this empty image passes the int64 range.
      {{2147483647, 2147483647, 0},
       true,
       "Image of 2147483647 x 2147483647 pixels needs room for 4 edges per pixel, 1.845e+19"},
      {{1, 1, 2147483648u}, true, "Image dimension 3 is -2147483648"},
      {{20000, 20000, 6}, false, "Image of 20000 x 20000 x 6 holds 2400000000 elements"},
  };
  for (const Case& c : cases) {
    const ArrayPtr image = mexhost::MakeUnbackedArray(mxDOUBLE_CLASS, c.dims, 0);
    const mexhost::CallResult result =
        c.eight ? Call({image.get(), nC.get()})
                : Call({image.get(), nC.get(), half.get(), half.get(), four.get()});
    EXPECT_TRUE(result.failed) << c.message;
    EXPECT_EQ(result.errorId, "korval:tooLarge") << c.message;
    EXPECT_EQ(result.errorMessage.rfind(c.message, 0), 0u) << result.errorMessage;
    EXPECT_EQ(result.printed, kBanner);
  }
}

}  // namespace
