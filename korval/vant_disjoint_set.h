// Partition of elements 0 … n−1 into sets.  Every element stores its set id
// directly and every set keeps a list of its members, so a join relabels only
// the absorbed set's members.
#ifndef KORVAL_VANT_DISJOINT_SET_H
#define KORVAL_VANT_DISJOINT_SET_H

#include <cstdint>
#include <vector>

// A set's members, linked through VANTDisjointSet::nextMember: the first and
// the last element, or kNoMember for both when the list is empty.
struct MemberList {
  std::int32_t head;
  std::int32_t tail;
  std::int32_t count;
};

class VANTDisjointSet final {
 public:
  static constexpr std::int32_t kNoMember = -1;

  // Every element starts alone in the set whose id is its own index.
  explicit VANTDisjointSet(std::int32_t n);
  VANTDisjointSet(const VANTDisjointSet&) = delete;
  VANTDisjointSet& operator=(const VANTDisjointSet&) = delete;

  // Frees the arrays and the member links; setCount and elementCount remain.
  virtual void Release() noexcept;
  virtual void Set(std::int32_t element, std::int32_t id);
  virtual std::int32_t Find(std::int32_t element) const;
  // Merges the sets of x and y, which must differ, and returns the surviving
  // id: the larger set's, or y's set on equal sizes.
  virtual std::int32_t Join(std::int32_t x, std::int32_t y);

  std::vector<std::int32_t> elementSet;
  std::vector<std::int32_t> setSize;
  std::vector<MemberList> setMembers;
  // The element after each element in its set's member list, or kNoMember.
  // Links are 32-bit indices rather than pointers: a pixel's bookkeeping is
  // a large share of what a large image holds at once.
  std::vector<std::int32_t> nextMember;
  std::int32_t setCount;
  std::int32_t elementCount;
};

#endif
