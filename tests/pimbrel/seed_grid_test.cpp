#include "seed_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Position = std::pair<int, int>;  // (column, row)

std::vector<Position> PositionsOf(const SeedGrid& grid) {
  std::vector<Position> out;
  for (std::size_t j = 0; j < grid.seedX.size(); ++j) out.emplace_back(grid.seedX[j], grid.seedY[j]);
  return out;
}

// Rows `rows` × columns `columns`, numbered row by row.
std::vector<Position> Grid(const std::vector<int>& columns, const std::vector<int>& rows) {
  std::vector<Position> out;
  for (int y : rows)
    for (int x : columns) out.emplace_back(x, y);
  return out;
}

std::vector<int> Range(int first, int last, int step) {
  std::vector<int> out;
  for (int v = first; v <= last; v += step) out.push_back(v);
  return out;
}

struct SeedCase {
  const char* name;
  std::int32_t width;
  std::int32_t height;
  std::int32_t requestedCount;
  std::vector<Position> seeds;
};

class SeedGridCases : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedGridCases, PlacesTheSeedsInRowOrder) {
  const SeedCase& c = GetParam();
  EXPECT_EQ(PositionsOf(PlaceSeeds(c.width, c.height, c.requestedCount)), c.seeds);
}

std::vector<Position> SeventyByEightyFive() {
  std::vector<Position> seeds = Grid(Range(4, 60, 7), Range(4, 60, 7));
  seeds.resize(100, Position{0, 0});  // seeds 81 … 99 find no passing position
  return seeds;
}

std::vector<Position> NineteenByTwelve() {
  // Four passing columns per row although 19 / 5 = 3: the rows run on.
  return {{2, 2}, {7, 2}, {12, 2}, {17, 2}, {2, 7}, {7, 7}, {12, 7}, {17, 7}, {2, 12}};
}

std::vector<Position> ThreeByNine() {
  // Spacing held at 2 with step 1: the 2 × 2 interior passes, five seeds stay at the corner.
  std::vector<Position> seeds = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  seeds.resize(9, Position{0, 0});
  return seeds;
}

INSTANTIATE_TEST_SUITE_P(
    , SeedGridCases,
    ::testing::Values(
        SeedCase{"Square100K200", 100, 100, 200, Grid(Range(3, 94, 7), Range(3, 94, 7))},
        SeedCase{"Square70K85TightensAndRunsShort", 70, 70, 85, SeventyByEightyFive()},
        SeedCase{"Square19K12RowsRunOn", 19, 19, 12, NineteenByTwelve()},
        SeedCase{"Square19K13", 19, 19, 13, Grid(Range(2, 14, 4), Range(2, 14, 4))},
        SeedCase{"EightByTenTieKeepsStep", 8, 10, 3, {{2, 2}, {2, 7}}},
        SeedCase{"Square4K1", 4, 4, 1, {{2, 2}}},
        SeedCase{"Square2K1", 2, 2, 1, {{1, 1}}},
        SeedCase{"NarrowerThanStep", 5, 1000, 10, {}},
        SeedCase{"ZeroRequested", 100, 100, 0, {}},
        SeedCase{"NegativeRequested", 100, 100, -3, {}},
        SeedCase{"UnreadableRequestBecameMinimum", 100, 100,
                 std::numeric_limits<std::int32_t>::min(), {}},
        SeedCase{"SinglePixelHeldAtSpacingTwo", 1, 1, 1, {{0, 0}}},
        SeedCase{"EveryPixelRequested", 3, 3, 9, ThreeByNine()},
        SeedCase{"HalfThePixelsRequested", 4, 4, 8, {{1, 1}, {3, 1}, {1, 3}, {3, 3}}},
        SeedCase{"NoPixels", 0, 7, 5, {}}),
    [](const ::testing::TestParamInfo<SeedCase>& info) { return std::string(info.param.name); });

TEST(SeedGrid, MostRegionsEverRequestedGiveOneSeedPerPixel) {
  const SeedGrid grid = PlaceSeeds(100, 100, std::numeric_limits<std::int32_t>::max());
  ASSERT_EQ(grid.seedCount(), 10000);
  // Step 1 from offset 1: rows and columns 1 … 99 pass, 199 seeds stay at the corner.
  EXPECT_EQ(grid.seedX[0], 1);
  EXPECT_EQ(grid.seedY[0], 1);
  EXPECT_EQ(grid.seedX[99 * 99 - 1], 99);
  EXPECT_EQ(grid.seedY[99 * 99 - 1], 99);
  EXPECT_EQ(grid.seedX[99 * 99], 0);
  EXPECT_EQ(grid.seedY[9999], 0);
}

}  // namespace
