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
#include "plugin_checks.h"
#include "plugin_path.h"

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

// Every label the seed grid's rule gives (worked out by hand for each case
// from the image's size and the request), every pixel labelled, each label
// one 4-connected piece, the same map on a second call, and the map of
// GrowSuperpixels called directly on the image's planes: the entry hands the
// algorithm the image as it is, in the right orientation.
void ExpectSoundSegmentation(const TestImage& image, const mxArray* array, double requested,
                             double compactness, std::int32_t labelCount) {
  const Segmentation first = SegmentThroughHost(Pimbrel(), array, requested, compactness);
  EXPECT_EQ(first.labelCount, labelCount);
  ExpectSoundRegions(first, image.width, image.height);
  EXPECT_EQ(SegmentThroughHost(Pimbrel(), array, requested, compactness).labels, first.labels);
  EXPECT_EQ(SegmentDirectly(image, static_cast<std::int32_t>(requested), compactness).labels,
            first.labels);
}

struct PhotoCase {
  const char* file;
  int x0, y0, width, height;
  std::int32_t requestedCount;
  double compactness;
  std::int32_t labelCount;
};

class Photos : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(Photos, GrowConnectedRegionsOneLabelPerSeedAndRepeatExactly) {
  const PhotoCase& c = GetParam();
  const TestImage photo = Crop(LoadTestImage(SharedPhoto(c.file)), c.x0, c.y0, c.width, c.height);
  const ArrayPtr image = ImageArray(photo);
  ExpectSoundSegmentation(photo, image.get(), c.requestedCount, c.compactness, c.labelCount);
}

// Label counts: d = round(sqrt(pixels / requested)); the grid step is d, or
// d - 1 where (height / (d - 1)) * (width / (d - 1)) comes strictly closer to
// the request; the count is (height / step) * (width / step).
INSTANTIATE_TEST_SUITE_P(
    , Photos,
    ::testing::Values(
        // d 35: 11 * 17 = 187 either way, so the step stays 35.
        PhotoCase{"coffee.png", 0, 0, 600, 400, 200, 10.0, 187},
        // d 8: 26 * 40 = 1040 against 30 * 45 = 1350 at 7.
        PhotoCase{"chelsea.png", 40, 30, 321, 211, 1000, 20.0, 1040},
        // d 8: 32 * 17 = 544 against 36 * 19 = 684 at 7.
        PhotoCase{"astronaut.png", 100, 0, 137, 256, 500, 0.0, 544},
        // d 24: 4 * 12 = 48 against 4 * 13 = 52 at 23, equally far from 50.
        PhotoCase{"rocket.jpg", 200, 100, 300, 97, 50, 40.0, 48},
        // d 9: 28 * 33 = 924 against 32 * 37 = 1184 at 8.
        PhotoCase{"hubble_deep_field.jpg", 350, 300, 300, 260, 1000, 10.0, 924}));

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
  // 230 x 170: d 16, 10 * 14 = 140 against 11 * 15 = 165 at 15.
  // 90 x 70: d 6, 11 * 15 = 165 against 14 * 18 = 252 at 5.
  const std::pair<const TestImage*, std::int32_t> cases[] = {
      {&quantised, 140}, {&twoLevels, 140}, {&constant, 165}};
  for (const auto& [image, labelCount] : cases) {
    for (const double compactness : {0.0, 10.0}) {
      const ArrayPtr array = ImageArray(*image);
      ExpectSoundSegmentation(*image, array.get(), 150, compactness, labelCount);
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
    SCOPED_TRACE(std::to_string(channels) + " channels");
    const TestImage image = SyntheticImage(13, 11, channels, [](int y, int x, int c) {
      return static_cast<std::uint8_t>((x * 31 + y * 17 + c * 5) % 256);
    });
    const ArrayPtr array = channels == 0 ? mexhost::MakeArray(mxUINT8_CLASS, {11, 13, 0})
                                         : ImageArray(image);
    ExpectSoundSegmentation(image, array.get(), 6, 2.0, 6);
  }
}

TEST(PimbrelEntry, RequestsDenserThanTheGridAllowsGetTheDensestGrid) {
  struct Case { int width, height; double requested; std::int32_t seedCount; };
  for (const Case& c : {Case{1, 1, 1, 1}, Case{3, 3, 9, 9}, Case{4, 4, 8, 4}, Case{1, 9, 9, 9},
                        Case{2, 2, 1e6, 4}, Case{40, 30, 1200, 1200}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const TestImage image = SyntheticImage(c.width, c.height, 1, [](int y, int x, int) {
      return static_cast<std::uint8_t>(x * 50 + y * 3);
    });
    const ArrayPtr array = ImageArray(image);
    ExpectSoundSegmentation(image, array.get(), c.requested, 5.0, c.seedCount);
  }
}

TEST(PimbrelEntry, CompactnessThatIsNotANumberStillLabelsEveryPixel) {
  const TestImage image = Crop(LoadTestImage(SharedPhoto("chelsea.png")), 0, 0, 90, 60);
  const ArrayPtr array = ImageArray(image);
  for (const double compactness : {std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()}) {
    // d 12: 5 * 7 = 35 against 5 * 8 = 40 at 11, which meets the request.
    ExpectSoundSegmentation(image, array.get(), 40, compactness, 40);
  }
}

// Packed queue positions hold each side up to 65536 pixels; the widest and
// the tallest image are accepted and grown (d 2: one seed per 2 x 2 cell,
// 32768 along the long side, against 131072 at 1).
TEST(PimbrelEntry, SidesOf65536PixelsAreAccepted) {
  for (const auto& [width, height] : {std::pair{65536, 2}, std::pair{2, 65536}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const TestImage image = SyntheticImage(width, height, 1, [](int y, int x, int) {
      return static_cast<std::uint8_t>((x + y) * 7 % 256);
    });
    const ArrayPtr array = ImageArray(image);
    ExpectSoundSegmentation(image, array.get(), 32768, 1.0, 32768);
  }
}

TEST(PimbrelEntry, RunningOutOfMemoryAnywhereEndsTheCallCleanly) {
  const TestImage image = Crop(LoadTestImage(SharedPhoto("coffee.png")), 10, 10, 40, 30);
  const ArrayPtr array = ImageArray(image);
  const ArrayPtr count = mexhost::MakeScalar(12), weight = mexhost::MakeScalar(10);
  const mexhost::CallResult enough = ExpectEveryAllocationFailureEndsTheCallCleanly(
      Pimbrel(), 2, {array.get(), count.get(), weight.get()});
  EXPECT_GT(enough.allocations, 5) << "planes, labels, seeds, sums, queue and outputs all allocate";
  const Segmentation expected = SegmentDirectly(image, 12, 10.0);
  const Segmentation result = SegmentationOf(enough, 30, 40);
  EXPECT_EQ(result.labelCount, 12);
  EXPECT_EQ(result.labelCount, expected.labelCount);
  EXPECT_EQ(result.labels, expected.labels);
}

}  // namespace
