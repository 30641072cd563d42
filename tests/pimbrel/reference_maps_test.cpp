// Label maps worked out by a separate, deliberately naive implementation of
// the same algorithm (another language, no shared code).  Small maps are
// spelled out; larger ones are compared by an FNV-1a hash of the row-major
// labels.  These pin the heap's tie order, the neighbour order and the exact
// arithmetic of the candidate distances.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "label_hash.h"
#include "mexhost.h"
#include "pimbrel_fixtures.h"
#include "plugin_path.h"

namespace {

const mexhost::Plugin& Pimbrel() {
  static const mexhost::Plugin plugin(PluginPath("pimbrel"));
  return plugin;
}

TestImage Texture(int width, int height, int channels) {
  return SyntheticImage(width, height, channels, [](int y, int x, int c) {
    return static_cast<std::uint8_t>((((x * 7 + c * 50) ^ (y * 13)) + (x * y) % 17) & 255);
  });
}

Segmentation ThroughHost(const TestImage& image, double requested, double compactness) {
  const mexhost::ArrayPtr array = ImageArray(image);
  return SegmentThroughHost(Pimbrel(), array.get(), requested, compactness);
}

TEST(ReferenceMaps, ConstantImageIsSplitByTieOrderAlone) {
  const Segmentation result =
      ThroughHost(SyntheticImage(9, 7, 1, [](int, int, int) -> std::uint8_t { return 128; }), 6,
                  0.0);
  EXPECT_EQ(result.labelCount, 6);
  EXPECT_EQ(result.labels, (std::vector<std::int32_t>{
                               0, 0, 0, 2, 2, 2, 2, 2, 2,  //
                               0, 0, 0, 2, 2, 2, 2, 2, 2,  //
                               0, 0, 0, 2, 2, 2, 2, 2, 2,  //
                               0, 0, 0, 0, 0, 0, 2, 2, 2,  //
                               0, 0, 0, 0, 0, 0, 0, 5, 5,  //
                               0, 0, 0, 0, 0, 5, 5, 5, 5,  //
                               0, 0, 0, 0, 0, 5, 5, 5, 5,  //
                           }));
}

TEST(ReferenceMaps, FewLevelsInTwoChannels) {
  const TestImage image = SyntheticImage(10, 8, 2, [](int y, int x, int c) {
    return static_cast<std::uint8_t>(c == 0 ? ((x * 3 + y * 5) % 4) * 60 : ((x / 3 + y / 2) % 3) * 100);
  });
  const Segmentation result = ThroughHost(image, 5, 1.5);
  EXPECT_EQ(result.labelCount, 4);
  EXPECT_EQ(result.labels, (std::vector<std::int32_t>{
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                               0, 0, 0, 0, 0, 0, 1, 0, 0, 0,  //
                               0, 0, 0, 0, 0, 0, 1, 1, 0, 0,  //
                               0, 0, 0, 0, 0, 0, 1, 1, 1, 0,  //
                               0, 0, 0, 0, 0, 0, 0, 1, 1, 0,  //
                               2, 2, 2, 0, 0, 0, 3, 0, 0, 0,  //
                               2, 2, 2, 2, 0, 0, 3, 3, 0, 0,  //
                           }));
}

TEST(ReferenceMaps, TexturedImagesHashAsComputedIndependently) {
  struct Case { int width, height, channels; double requested, compactness; std::int32_t count; std::uint64_t hash; };
  for (const Case& c : {Case{120, 90, 3, 40, 10.0, 35, 0xa15dc6f77dedd8ecu},
                        Case{120, 90, 3, 150, 0.7, 165, 0x8f5adaceeb30015cu},
                        Case{77, 51, 1, 60, 3.0, 54, 0x60e68fb02d35eefau}}) {
    const Segmentation result = ThroughHost(Texture(c.width, c.height, c.channels), c.requested, c.compactness);
    EXPECT_EQ(result.labelCount, c.count);
    EXPECT_EQ(Fnv1a(result.labels), c.hash) << c.width << " x " << c.height << ", " << c.requested;
  }
}

TEST(ReferenceMaps, PhotoCropHashesAsComputedIndependently) {
  // Without compactness the keys come close enough for the rounding of each
  // operation to decide between regions.
  const TestImage photo = Crop(LoadTestImage(SharedPhoto("chelsea.png")), 100, 60, 200, 150);
  struct Case { double requested, compactness; std::int32_t count; std::uint64_t hash; };
  for (const Case& c : {Case{100, 10.0, 108, 0x407386c3e93583d4u},
                        Case{300, 5.0, 300, 0x6c80ae4fb861a9d3u},
                        Case{100, 0.0, 108, 0xd3563ea1ebe18b4eu}}) {
    const Segmentation result = ThroughHost(photo, c.requested, c.compactness);
    EXPECT_EQ(result.labelCount, c.count);
    EXPECT_EQ(Fnv1a(result.labels), c.hash) << c.requested << ", " << c.compactness;
  }
}

}  // namespace
