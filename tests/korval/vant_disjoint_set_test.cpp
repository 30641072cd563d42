#include "vant_disjoint_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Members(const VANTDisjointSet& sets, int id) {
  std::vector<int> out;
  for (int e = sets.setMembers[id].head; e != VANTDisjointSet::kNoMember; e = sets.nextMember[e])
    out.push_back(e);
  EXPECT_EQ(static_cast<int>(out.size()), sets.setMembers[id].count);
  if (!out.empty()) {
    EXPECT_EQ(sets.setMembers[id].tail, out.back());
  } else {
    EXPECT_EQ(sets.setMembers[id].tail, VANTDisjointSet::kNoMember);
  }
  return out;
}

TEST(VANTDisjointSet, StartsWithSingletons) {
  VANTDisjointSet sets(5);
  EXPECT_EQ(sets.setCount, 5);
  EXPECT_EQ(sets.elementCount, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sets.Find(i), i);
    EXPECT_EQ(sets.setSize[i], 1);
    EXPECT_EQ(Members(sets, i), std::vector<int>{i});
  }
  VANTDisjointSet none(0);
  EXPECT_EQ(none.setCount, 0);
  EXPECT_TRUE(none.elementSet.empty());
}

TEST(VANTDisjointSet, JoinKeepsTheLargerSetOrTheSecondOnEqualSizes) {
  VANTDisjointSet sets(7);
  EXPECT_EQ(sets.Join(0, 1), 1);  // equal: the second argument's set survives
  EXPECT_EQ(sets.Find(0), 1);
  EXPECT_EQ(sets.setSize[1], 2);
  EXPECT_EQ(sets.setSize[0], 0);
  EXPECT_EQ(Members(sets, 1), (std::vector<int>{1, 0}));
  EXPECT_EQ(Members(sets, 0), std::vector<int>{});

  EXPECT_EQ(sets.Join(2, 0), 1);  // {1,0} is larger than {2}
  EXPECT_EQ(Members(sets, 1), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(sets.Join(4, 3), 3);
  // x's set (3 members) beats y's (2): y's members are relabelled and appended.
  EXPECT_EQ(sets.Join(0, 4), 1);
  EXPECT_EQ(Members(sets, 1), (std::vector<int>{1, 0, 2, 3, 4}));
  for (int e : {0, 1, 2, 3, 4}) EXPECT_EQ(sets.Find(e), 1);
  EXPECT_EQ(sets.setSize[3], 0);
  EXPECT_EQ(sets.setCount, 7 - 4);
  EXPECT_EQ(sets.elementCount, 7);

  VANTDisjointSet pairs(4);
  pairs.Join(0, 1);
  pairs.Join(2, 3);
  EXPECT_EQ(pairs.Join(0, 2), 3);  // two sets of 2: the second argument's id
  EXPECT_EQ(Members(pairs, 3), (std::vector<int>{3, 2, 1, 0}));
}

TEST(VANTDisjointSet, SetAndReleaseTouchOnlyWhatTheySay) {
  VANTDisjointSet sets(3);
  sets.Set(2, 0);
  EXPECT_EQ(sets.Find(2), 0);
  EXPECT_EQ(sets.setSize[2], 1);
  EXPECT_EQ(sets.setCount, 3);
  sets.Release();
  EXPECT_TRUE(sets.elementSet.empty());
  EXPECT_TRUE(sets.setSize.empty());
  EXPECT_TRUE(sets.setMembers.empty());
  EXPECT_TRUE(sets.nextMember.empty());
  EXPECT_EQ(sets.setCount, 3);
  EXPECT_EQ(sets.elementCount, 3);
  sets.Release();
}

}  // namespace
