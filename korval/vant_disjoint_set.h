// Partition of elements 0 … n−1 into sets.  Every element stores its set id
// directly and every set keeps a list of its members, so a join relabels only
// the absorbed set's members.
#ifndef KORVAL_VANT_DISJOINT_SET_H
#define KORVAL_VANT_DISJOINT_SET_H

#include <cstdint>
#include <vector>

struct MemberNode {
  std::int32_t element;
  MemberNode* next;
};

struct MemberList {
  MemberNode* head = nullptr;
  MemberNode* tail = nullptr;
  std::int32_t count = 0;
};

class VANTDisjointSet final {
 public:
  // Every element starts alone in the set whose id is its own index.
  explicit VANTDisjointSet(std::int32_t n);
  VANTDisjointSet(const VANTDisjointSet&) = delete;
  VANTDisjointSet& operator=(const VANTDisjointSet&) = delete;

  // Frees the arrays and the member nodes; setCount and elementCount remain.
  virtual void Release() noexcept;
  virtual void Set(std::int32_t element, std::int32_t id);
  virtual std::int32_t Find(std::int32_t element) const;
  // Merges the sets of x and y, which must differ, and returns the surviving
  // id: the larger set's, or y's set on equal sizes.
  virtual std::int32_t Join(std::int32_t x, std::int32_t y);

  std::vector<std::int32_t> elementSet;
  std::vector<std::int32_t> setSize;
  std::vector<MemberList> setMembers;
  std::int32_t setCount;
  std::int32_t elementCount;

 private:
  // One node per element, allocated once; joins only relink them.
  std::vector<MemberNode> memberNodes;
};

#endif
