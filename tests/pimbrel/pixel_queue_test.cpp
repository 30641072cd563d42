#include "pixel_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<std::int32_t> PopOrderOfEqualEntries(int count) {
  PixelQueue queue;
  for (int j = 0; j < count; ++j) queue.Push({0, j, 0.0});
  std::vector<std::int32_t> order;
  while (!queue.Empty()) order.push_back(queue.Pop().label);
  return order;
}

TEST(PixelQueue, EqualDistancesLeaveInTheHeapsTieOrder) {
  EXPECT_EQ(PopOrderOfEqualEntries(5), (std::vector<std::int32_t>{0, 2, 4, 1, 3}));
  EXPECT_EQ(PopOrderOfEqualEntries(10),
            (std::vector<std::int32_t>{0, 2, 6, 9, 8, 5, 7, 4, 1, 3}));
}

TEST(PixelQueue, PositionPacksColumnHighAndRowLow) {
  const std::uint32_t position = PackPosition(65535, 65535);
  EXPECT_EQ(position, 0xFFFFFFFFu);
  EXPECT_EQ(ColumnOf(PackPosition(513, 7)), 513);
  EXPECT_EQ(RowOf(PackPosition(513, 7)), 7);
  EXPECT_EQ(PackPosition(2, 3), 2u * 65536u + 3u);
}

// The standard heap algorithms with a greater-than comparison sift exactly as
// the queue must, so they serve as an independent check of the tie order over
// long interleaved runs with many equal keys and some keys that are not numbers.
TEST(PixelQueue, MatchesTheStandardHeapStepsOnInterleavedRuns) {
  const auto greater = [](const QueueEntry& a, const QueueEntry& b) {
    return a.distance > b.distance;
  };
  std::mt19937 random(20240611);
  for (int run = 0; run < 40; ++run) {
    PixelQueue queue;
    std::vector<QueueEntry> reference;
    const int keyLevels = 1 + run % 7;
    std::int32_t next = 0;
    for (int step = 0; step < 3000; ++step) {
      const bool push = reference.empty() || random() % 5 < 3;
      if (push) {
        double key = static_cast<double>(random() % keyLevels);
        if (run % 4 == 3 && random() % 10 == 0) key = std::numeric_limits<double>::quiet_NaN();
        const QueueEntry entry{static_cast<std::uint32_t>(random()), next++, key};
        queue.Push(entry);
        reference.push_back(entry);
        std::push_heap(reference.begin(), reference.end(), greater);
      } else {
        std::pop_heap(reference.begin(), reference.end(), greater);
        const QueueEntry expected = reference.back();
        reference.pop_back();
        const QueueEntry got = queue.Pop();
        ASSERT_EQ(got.label, expected.label) << "run " << run << " step " << step;
        ASSERT_EQ(got.position, expected.position);
      }
      ASSERT_EQ(queue.Size(), reference.size());
    }
  }
}

TEST(PixelQueue, PopsDistinctDistancesInAscendingOrder) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(0.0, 1000.0);
  PixelQueue queue;
  std::vector<double> keys;
  for (int j = 0; j < 1001; ++j) {
    keys.push_back(uniform(random));
    queue.Push({0, j, keys.back()});
  }
  std::sort(keys.begin(), keys.end());
  for (double key : keys) ASSERT_EQ(queue.Pop().distance, key);
  EXPECT_TRUE(queue.Empty());
}

}  // namespace
