#include "pixel_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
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

// The queue's tie order, stated the other way round: a pop first empties the
// root, walks that hole from the root to a leaf (at each node into the smaller
// child, the right one when neither is greater), and then drops the last entry
// into the hole and lifts it past every parent of greater distance.  Standard
// library heaps make no promise about ties (libstdc++ and libc++ break them
// differently), so they cannot serve as this check.
class ReferenceQueue {
 public:
  void Push(const QueueEntry& entry) {
    entries_.push_back(entry);
    Lift(entries_.size() - 1);
  }

  QueueEntry Pop() {
    const QueueEntry result = entries_.front();
    const QueueEntry last = entries_.back();
    entries_.pop_back();
    if (entries_.empty()) return result;
    std::size_t hole = 0;
    for (;;) {
      const std::size_t left = 2 * hole + 1;
      const std::size_t right = left + 1;
      if (left >= entries_.size()) break;
      const bool takeRight =
          right < entries_.size() && !(entries_[right].distance > entries_[left].distance);
      const std::size_t child = takeRight ? right : left;
      entries_[hole] = entries_[child];
      hole = child;
    }
    entries_[hole] = last;
    Lift(hole);
    return result;
  }

  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

 private:
  void Lift(std::size_t index) {
    for (std::size_t parent; index > 0; index = parent) {
      parent = (index - 1) / 2;
      if (!(entries_[parent].distance > entries_[index].distance)) break;
      std::swap(entries_[parent], entries_[index]);
    }
  }

  std::vector<QueueEntry> entries_;
};

// Long interleaved runs with many equal keys and some keys that are not
// numbers.
TEST(PixelQueue, MatchesTheReferenceTieOrderOnInterleavedRuns) {
  std::mt19937 random(20240611);
  for (int run = 0; run < 40; ++run) {
    PixelQueue queue;
    ReferenceQueue reference;
    const int keyLevels = 1 + run % 7;
    std::int32_t next = 0;
    for (int step = 0; step < 3000; ++step) {
      const bool push = reference.Empty() || random() % 5 < 3;
      if (push) {
        double key = static_cast<double>(random() % keyLevels);
        if (run % 4 == 3 && random() % 10 == 0) key = std::numeric_limits<double>::quiet_NaN();
        const QueueEntry entry{static_cast<std::uint32_t>(random()), next++, key};
        queue.Push(entry);
        reference.Push(entry);
      } else {
        const QueueEntry expected = reference.Pop();
        const QueueEntry got = queue.Pop();
        ASSERT_EQ(got.label, expected.label) << "run " << run << " step " << step;
        ASSERT_EQ(got.position, expected.position);
      }
      ASSERT_EQ(queue.Size(), reference.Size());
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
