#include "grow_superpixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gap_fill.h"
#include "pimbrel_fixtures.h"
#include "region_growing.h"
#include "region_sums.h"
#include "seed_grid.h"

namespace {

TEST(GrowSuperpixels, TwoBandsSplitAtTheirBorderWithoutCompactness) {
  const TestImage bands =
      SyntheticImage(8, 10, 1, [](int y, int, int) -> std::uint8_t { return y < 5 ? 0 : 100; });
  const Segmentation result = SegmentDirectly(bands, 3, 0.0);
  EXPECT_EQ(result.labelCount, 2);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(result.labels[y * 8 + x], y < 5 ? 0 : 1) << "at column " << x << ", row " << y;
}

TEST(GrowSuperpixels, ConstantImageWithOneSeedIsOneRegion) {
  const Segmentation result =
      SegmentDirectly(SyntheticImage(4, 4, 1, [](int, int, int) -> std::uint8_t { return 77; }),
                      1, 10.0);
  EXPECT_EQ(result.labelCount, 1);
  EXPECT_EQ(result.labels, std::vector<std::int32_t>(16, 0));
}

TEST(GrowSuperpixels, UnplacedSeedsAtTheCornerYieldOneRegionLabelledByTheLastOfThem) {
  const TestImage image = SyntheticImage(
      70, 70, 1, [](int y, int x, int) { return static_cast<std::uint8_t>((x * 7 + y * 3) % 251); });
  const Segmentation result = SegmentDirectly(image, 85, 20.0);
  EXPECT_EQ(result.labelCount, 100);
  EXPECT_EQ(result.labels[0], 99);
  std::vector<int> sizes(100, 0);
  for (std::int32_t label : result.labels) {
    ASSERT_GE(label, 0);
    ASSERT_LT(label, 100);
    ++sizes[static_cast<std::size_t>(label)];
  }
  for (int label = 0; label <= 80; ++label) EXPECT_GT(sizes[label], 0) << "label " << label;
  for (int label = 81; label <= 98; ++label) EXPECT_EQ(sizes[label], 0) << "label " << label;
  EXPECT_GT(sizes[99], 0);
}

TEST(GrowSuperpixels, WithoutSeedsOnlyTheCornerIsFilled) {
  for (const std::int32_t requested : {10, 0, -3}) {
    const Segmentation result = SegmentDirectly(
        SyntheticImage(5, 1000, 3, [](int y, int, int) { return static_cast<std::uint8_t>(y); }),
        requested, 5.0);
    EXPECT_EQ(result.labelCount, 0);
    std::vector<std::int32_t> expected(5000, -1);
    expected[0] = 0;
    EXPECT_EQ(result.labels, expected) << "requested " << requested;
  }
}

TEST(GrowSuperpixels, NegativeCompactnessActsAsItsMagnitude) {
  const TestImage image = SyntheticImage(
      40, 30, 3, [](int y, int x, int c) { return static_cast<std::uint8_t>((x * x + y * (c + 1)) % 256); });
  EXPECT_EQ(SegmentDirectly(image, 12, -7.5).labels, SegmentDirectly(image, 12, 7.5).labels);
}

TEST(CandidateDistance, ScalesTheRegionSumsAndDividesOnce) {
  // Region of pixels (0, 0) = 10 and (1, 0) = 20; candidate (2, 0) = 40.
  const double plane[3] = {10.0, 20.0, 40.0};
  ChannelPlanes planes;
  planes.plane = {plane};
  RegionSums sums(1, 1);
  AbsorbPixel(sums, planes, 0, 0, 0, 0);
  AbsorbPixel(sums, planes, 0, 1, 1, 0);
  // colour (30 − 2·40)² = 2500, position (1 − 2·2)² = 9: (9·0.5 + 2500) / 2².
  EXPECT_EQ(CandidateDistance(sums, planes, 0, 2, 2, 0, 0.5), 626.125);
}

TEST(GrowRegions, LabelsEveryPixelWithinTheBoundOnQueuedEntries) {
  const TestImage photo = Crop(LoadTestImage(SharedPhoto("chelsea.png")), 100, 60, 160, 120);
  const std::size_t pixelCount = static_cast<std::size_t>(photo.width) * photo.height;
  std::vector<std::vector<double>> values(3, std::vector<double>(pixelCount));
  ChannelPlanes planes;
  for (int c = 0; c < 3; ++c) {
    for (std::size_t p = 0; p < pixelCount; ++p) values[c][p] = photo.pixels[p * 3 + c];
    planes.plane.push_back(values[c].data());
  }
  for (const std::int32_t requested : {2, 40, 400, 8000}) {
    const SeedGrid seeds = PlaceSeeds(photo.width, photo.height, requested);
    ASSERT_GT(seeds.seedCount(), 0);
    std::vector<std::int32_t> labels(pixelCount, 7);
    const GrowthCounts counts =
        GrowRegions(planes, photo.width, photo.height, 3, seeds, 10.0, labels.data());
    EXPECT_GE(counts.pushes, pixelCount);
    EXPECT_LE(counts.pushes, seeds.seedX.size() + 4 * pixelCount);
    EXPECT_LE(counts.peakQueueSize, counts.pushes);
    EXPECT_TRUE(std::all_of(labels.begin(), labels.end(), [&](std::int32_t label) {
      return label >= 0 && label < seeds.seedCount();
    })) << "requested " << requested;
  }
}

TEST(FillGaps, TakesLeftThenAboveInOnePassAndLeavesTheFirstRowAndColumn) {
  // 4 wide, 3 high.
  std::vector<std::int32_t> labels = {
      -1, -1, 5, -1,  //
      -1, -1, -1, 3,  //
      2, -1, -1, -1,  //
  };
  FillGaps(labels.data(), 4, 3);
  EXPECT_EQ(labels, (std::vector<std::int32_t>{
                        0, -1, 5, -1,  //
                        -1, -1, 5, 3,  //
                        2, 2, 2, 2,    //
                    }));
}

}  // namespace
