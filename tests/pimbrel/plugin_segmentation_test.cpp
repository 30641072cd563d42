// Segmentations computed by the plug-in file through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mexhost.h"
#include "pimbrel_fixtures.h"
#include "plugin_path.h"
#include "seed_grid.h"

namespace {

using mexhost::ArrayPtr;

const mexhost::Plugin& Pimbrel() {
  static const mexhost::Plugin plugin(PluginPath("pimbrel"));
  return plugin;
}

// Every pixel carries one of the labels, and each label that holds pixels
// holds one 4-connected piece.
void ExpectSoundRegions(const Segmentation& result, int width, int height) {
  ASSERT_EQ(result.labels.size(), static_cast<std::size_t>(width) * height);
  for (std::int32_t label : result.labels) {
    ASSERT_GE(label, 0);
    ASSERT_LT(label, result.labelCount);
  }
  const std::vector<int> pieces = PiecesPerLabel(result.labels, width, height, result.labelCount);
  for (std::size_t label = 0; label < pieces.size(); ++label)
    EXPECT_LE(pieces[label], 1) << "label " << label << " falls apart";
}

struct PhotoCase {
  const char* file;
  int x0, y0, width, height;
  std::int32_t requestedCount;
  double compactness;
};

class Photos : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(Photos, GrowConnectedRegionsOneLabelPerSeedAndRepeatExactly) {
  const PhotoCase& c = GetParam();
  const TestImage photo = Crop(LoadTestImage(SharedPhoto(c.file)), c.x0, c.y0, c.width, c.height);
  const ArrayPtr image = ImageArray(photo);
  const Segmentation first = SegmentThroughHost(Pimbrel(), image.get(), c.requestedCount, c.compactness);
  EXPECT_EQ(first.labelCount, PlaceSeeds(c.width, c.height, c.requestedCount).seedCount());
  ExpectSoundRegions(first, c.width, c.height);

  const Segmentation again = SegmentThroughHost(Pimbrel(), image.get(), c.requestedCount, c.compactness);
  EXPECT_EQ(again.labels, first.labels);
  // The entry hands the algorithm the image as it is, in the right orientation.
  EXPECT_EQ(SegmentDirectly(photo, c.requestedCount, c.compactness).labels, first.labels);
}

INSTANTIATE_TEST_SUITE_P(
    , Photos,
    ::testing::Values(PhotoCase{"coffee.png", 0, 0, 600, 400, 200, 10.0},
                      PhotoCase{"chelsea.png", 40, 30, 321, 211, 1000, 20.0},
                      PhotoCase{"astronaut.png", 100, 0, 137, 256, 500, 0.0},
                      PhotoCase{"rocket.jpg", 200, 100, 300, 97, 50, 40.0},
                      PhotoCase{"hubble_deep_field.jpg", 0, 0, 1000, 872, 5000, 10.0}));

TEST(ManyEqualColours, ConstantAndQuantisedImagesStillGiveSoundRegions) {
  const TestImage photo = Crop(LoadTestImage(SharedPhoto("coffee.png")), 150, 100, 230, 170);
  const TestImage quantised = SyntheticImage(photo.width, photo.height, 3, [&](int y, int x, int c) {
    return static_cast<std::uint8_t>(photo.at(y, x, c) / 64 * 64);
  });
  const TestImage twoLevels = SyntheticImage(photo.width, photo.height, 1, [&](int y, int x, int) {
    return static_cast<std::uint8_t>(photo.at(y, x, 0) < 128 ? 0 : 255);
  });
  const TestImage constant =
      SyntheticImage(90, 70, 3, [](int, int, int) -> std::uint8_t { return 128; });
  for (const TestImage* image : {&quantised, &twoLevels, &constant}) {
    for (const double compactness : {0.0, 10.0}) {
      const ArrayPtr array = ImageArray(*image);
      const Segmentation result = SegmentThroughHost(Pimbrel(), array.get(), 150, compactness);
      EXPECT_EQ(result.labelCount, PlaceSeeds(image->width, image->height, 150).seedCount());
      ExpectSoundRegions(result, image->width, image->height);
      EXPECT_EQ(SegmentThroughHost(Pimbrel(), array.get(), 150, compactness).labels, result.labels);
      EXPECT_EQ(SegmentDirectly(*image, 150, compactness).labels, result.labels);
    }
  }
}

TEST(PimbrelEntry, ExtremeByteValuesReachTheAlgorithmUnchanged) {
  // Bands of 0 and 255 are told apart by colour alone; a map transposed or
  // values clipped on the way in would not follow the rows.
  const TestImage bands =
      SyntheticImage(8, 10, 1, [](int y, int, int) -> std::uint8_t { return y < 5 ? 0 : 255; });
  const ArrayPtr image = ImageArray(bands);
  const Segmentation result = SegmentThroughHost(Pimbrel(), image.get(), 3, 0.0);
  EXPECT_EQ(result.labelCount, 2);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(result.labels[y * 8 + x], y < 5 ? 0 : 1);
}

TEST(PimbrelEntry, OtherOneByteClassesAreReadAsTheirBytes) {
  const TestImage photo = Crop(LoadTestImage(SharedPhoto("rocket.jpg")), 300, 200, 64, 48);
  const std::vector<std::uint8_t> bytes = ColumnMajor<std::uint8_t>(photo);
  const std::vector<std::size_t> dims = {48, 64, 3};
  const Segmentation expected = SegmentDirectly(photo, 30, 10.0);

  std::vector<std::int8_t> signedBytes(bytes.begin(), bytes.end());
  const ArrayPtr int8Image = mexhost::MakeArray<std::int8_t>(dims, signedBytes);
  EXPECT_EQ(SegmentThroughHost(Pimbrel(), int8Image.get(), 30, 10.0).labels, expected.labels);

  const TestImage mask = SyntheticImage(64, 48, 1, [&](int y, int x, int) {
    return static_cast<std::uint8_t>(photo.at(y, x, 1) > 100);
  });
  ArrayPtr logicalImage = mexhost::MakeArray(mxLOGICAL_CLASS, {48, 64});
  std::memcpy(mxGetData(logicalImage.get()), ColumnMajor<std::uint8_t>(mask).data(), 48 * 64);
  EXPECT_EQ(SegmentThroughHost(Pimbrel(), logicalImage.get(), 30, 10.0).labels,
            SegmentDirectly(mask, 30, 10.0).labels);
}

TEST(PimbrelEntry, ChannelTablesFollowTheImage) {
  for (const int channels : {0, 2, 201, 256}) {
    const TestImage image = SyntheticImage(13, 11, channels, [](int y, int x, int c) {
      return static_cast<std::uint8_t>((x * 31 + y * 17 + c * 5) % 256);
    });
    const ArrayPtr array = channels == 0 ? mexhost::MakeArray(mxUINT8_CLASS, {11, 13, 0})
                                         : ImageArray(image);
    const Segmentation result = SegmentThroughHost(Pimbrel(), array.get(), 6, 2.0);
    EXPECT_EQ(result.labelCount, 6) << channels << " channels";
    ExpectSoundRegions(result, 13, 11);
    EXPECT_EQ(result.labels, SegmentDirectly(image, 6, 2.0).labels) << channels << " channels";
  }
}

TEST(PimbrelEntry, RequestsDenserThanTheGridAllowsGetTheDensestGrid) {
  struct Case { int width, height; double requested; std::int32_t seedCount; };
  for (const Case& c : {Case{1, 1, 1, 1}, Case{3, 3, 9, 9}, Case{4, 4, 8, 4}, Case{1, 9, 9, 9},
                        Case{2, 2, 1e6, 4}, Case{40, 30, 1200, 1200}}) {
    const TestImage image = SyntheticImage(c.width, c.height, 1, [](int y, int x, int) {
      return static_cast<std::uint8_t>(x * 50 + y * 3);
    });
    const ArrayPtr array = ImageArray(image);
    const Segmentation result = SegmentThroughHost(Pimbrel(), array.get(), c.requested, 5.0);
    EXPECT_EQ(result.labelCount, c.seedCount) << c.width << " x " << c.height;
    ExpectSoundRegions(result, c.width, c.height);
  }
}

TEST(PimbrelEntry, CompactnessThatIsNotANumberStillLabelsEveryPixel) {
  const TestImage image = Crop(LoadTestImage(SharedPhoto("chelsea.png")), 0, 0, 90, 60);
  const ArrayPtr array = ImageArray(image);
  for (const double compactness : {std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()}) {
    const Segmentation result = SegmentThroughHost(Pimbrel(), array.get(), 40, compactness);
    EXPECT_EQ(result.labelCount, PlaceSeeds(90, 60, 40).seedCount());
    ExpectSoundRegions(result, 90, 60);
  }
}

TEST(PimbrelEntry, RunningOutOfMemoryAnywhereEndsTheCallCleanly) {
  const TestImage image = Crop(LoadTestImage(SharedPhoto("coffee.png")), 10, 10, 40, 30);
  const ArrayPtr array = ImageArray(image);
  const ArrayPtr count = mexhost::MakeScalar(12), weight = mexhost::MakeScalar(10);
  const Segmentation expected = SegmentDirectly(image, 12, 10.0);
  for (long long failAfter = 0;; ++failAfter) {
    mexhost::AllocationLimit limit;
    limit.failAfter = failAfter;
    const mexhost::CallResult result =
        Pimbrel().Call(2, {array.get(), count.get(), weight.get()}, limit);
    if (result.ok()) {
      EXPECT_GT(failAfter, 5) << "planes, labels, seeds, sums, queue and outputs all allocate";
      break;
    }
    EXPECT_EQ(result.errorId, mexhost::kOutOfMemoryId) << "after " << failAfter;
    for (const ArrayPtr& output : result.outputs) EXPECT_EQ(output, nullptr);
    ASSERT_LT(failAfter, 100);
  }
}

}  // namespace
