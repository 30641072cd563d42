// korval's labels against a second, deliberately literal implementation
// (reference_clustering.py): the hashes below are what it computes for the
// same pixels and arguments (reference_hashes.py prints them).  Tie orders,
// the gain formulas' operation order and the drop rule all show in them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "label_hash.h"
#include "mexhost.h"
#include "plugin_path.h"
#include "test_images.h"

namespace {

struct Arguments {
  double nC, lambda, sigma, conn8;
};

struct Outcome {
  std::uint64_t hash = 0;
  bool empty = false;
};

// Calls the plug-in on a height × width × channels image given by value(y, x, c).
template <typename Value>
Outcome RunKorval(int width, int height, int channels, const Arguments& args, Value value) {
  std::vector<double> image(static_cast<std::size_t>(width) * height * channels);
  for (int c = 0; c < channels; ++c)
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        image[(static_cast<std::size_t>(c) * width + x) * height + y] = value(y, x, c);
  std::vector<mexhost::ArrayPtr> inputs;
  inputs.push_back(mexhost::MakeArray<double>(
      {static_cast<std::size_t>(height), static_cast<std::size_t>(width),
       static_cast<std::size_t>(channels)},
      image));
  for (double scalar : {args.nC, args.lambda, args.sigma, args.conn8})
    inputs.push_back(mexhost::MakeScalar(scalar));

  static const mexhost::Plugin korval(PluginPath("korval"));
  testing::internal::CaptureStdout();
  const mexhost::CallResult result = korval.Call(1, inputs);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(result.ok()) << result.errorMessage;
  if (!result.ok()) return {};
  const std::vector<double> labels = mexhost::ValuesOf<double>(result.outputs[0].get());
  std::vector<std::int32_t> rowMajor(labels.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rowMajor[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::int32_t>(labels[static_cast<std::size_t>(x) * height + y]);
  return {Fnv1a(rowMajor), printed == "Empty\n"};
}

TEST(KorvalReference, TexturedImagesGiveTheReferenceLabels) {
  struct Case {
    int width, height, channels, levels;
    Arguments args;
    bool empty;
    std::uint64_t hash;
  };
  for (const Case& c : {
           Case{24, 18, 3, 256, {30, 0.5, 5.0, 1}, false, 0x473c02536e3b3d8au},
           Case{24, 18, 3, 4, {30, 0.5, 5.0, 1}, false, 0x30f5dedd4a75ab13u},
           Case{30, 20, 3, 256, {50, 2.0, 1.0, 0}, false, 0x12875a23f2f150b9u},
           Case{20, 16, 2, 2, {5, 0.5, 5.0, 1}, false, 0x8fb7432e388d59b0u},
           Case{12, 9, 3, 256, {0, 0.5, 5.0, 1}, true, 0xe120542310fbb4e5u},
           Case{40, 30, 3, 8, {100, 0.1, 20.0, 1}, false, 0xa6682726bdff81f0u},
       }) {
    const int step = 256 / c.levels;
    const Outcome outcome = RunKorval(c.width, c.height, c.channels, c.args, [&](int y, int x, int ch) {
      return static_cast<double>(((((x * 7 + ch * 50) ^ (y * 13)) + (x * y) % 17) & 255) / step *
                                 step);
    });
    EXPECT_EQ(outcome.hash, c.hash) << c.width << " x " << c.height << ", nC " << c.args.nC;
    EXPECT_EQ(outcome.empty, c.empty) << c.width << " x " << c.height << ", nC " << c.args.nC;
  }
}

TEST(KorvalReference, PhotoCropsGiveTheReferenceLabels) {
  const TestImage photo = LoadTestImage(SharedPhoto("chelsea.png"));
  struct Case {
    int x0, y0, width, height;
    double nC;
    std::uint64_t hash;
  };
  for (const Case& c : {Case{200, 100, 64, 48, 40, 0x3fa018d4cec8b5eeu},
                        Case{0, 0, 50, 40, 200, 0x88bb13ad6b38330fu}}) {
    const TestImage crop = Crop(photo, c.x0, c.y0, c.width, c.height);
    const Outcome outcome = RunKorval(c.width, c.height, 3, {c.nC, 0.5, 5.0, 1},
                                [&](int y, int x, int ch) { return double(crop.at(y, x, ch)); });
    EXPECT_EQ(outcome.hash, c.hash) << "crop at " << c.x0 << ", " << c.y0;
    EXPECT_FALSE(outcome.empty);
  }
}

}  // namespace
