#include "extract_labels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ExtractLabels, NumbersSetsInIncreasingOrderOfTheirId) {
  VANTDisjointSet fresh(4);
  EXPECT_EQ(ExtractLabels(fresh), (std::vector<int>{0, 1, 2, 3}));

  VANTDisjointSet scattered(6);
  const int ids[6] = {4, 2, 2, 3, 4, 5};
  for (int e = 0; e < 6; ++e) scattered.Set(e, ids[e]);
  EXPECT_EQ(ExtractLabels(scattered), (std::vector<int>{2, 0, 0, 1, 2, 3}));

  // The set holding element 0 carries the largest id, so the largest label.
  VANTDisjointSet joined(5);
  joined.Join(0, 4);
  joined.Join(1, 2);
  EXPECT_EQ(ExtractLabels(joined), (std::vector<int>{2, 0, 0, 1, 2}));

  VANTDisjointSet one(3);
  one.Join(0, 1);
  one.Join(1, 2);
  EXPECT_EQ(ExtractLabels(one), (std::vector<int>{0, 0, 0}));

  EXPECT_TRUE(ExtractLabels(VANTDisjointSet(0)).empty());
}

}  // namespace
