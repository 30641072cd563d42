#include "vant_disjoint_set.h"

#include <cstddef>

VANTDisjointSet::VANTDisjointSet(std::int32_t n)
    : elementSet(static_cast<std::size_t>(n)),
      setSize(static_cast<std::size_t>(n), 1),
      setMembers(static_cast<std::size_t>(n)),
      setCount(n),
      elementCount(n),
      memberNodes(static_cast<std::size_t>(n)) {
  for (std::int32_t i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    elementSet[k] = i;
    memberNodes[k] = MemberNode{i, nullptr};
    setMembers[k] = MemberList{&memberNodes[k], &memberNodes[k], 1};
  }
}

void VANTDisjointSet::Release() noexcept {
  std::vector<std::int32_t>().swap(elementSet);
  std::vector<std::int32_t>().swap(setSize);
  std::vector<MemberList>().swap(setMembers);
  std::vector<MemberNode>().swap(memberNodes);
}

void VANTDisjointSet::Set(std::int32_t element, std::int32_t id) {
  elementSet[static_cast<std::size_t>(element)] = id;
}

std::int32_t VANTDisjointSet::Find(std::int32_t element) const {
  return elementSet[static_cast<std::size_t>(element)];
}

std::int32_t VANTDisjointSet::Join(std::int32_t x, std::int32_t y) {
  const std::int32_t ra = Find(x);
  const std::int32_t rb = Find(y);
  const std::int32_t sa = setSize[static_cast<std::size_t>(ra)];
  const std::int32_t sb = setSize[static_cast<std::size_t>(rb)];
  const std::int32_t winner = sb < sa ? ra : rb;
  const std::int32_t loser = sb < sa ? rb : ra;
  setSize[static_cast<std::size_t>(winner)] = sa + sb;
  setSize[static_cast<std::size_t>(loser)] = 0;

  MemberList& kept = setMembers[static_cast<std::size_t>(winner)];
  MemberList& absorbed = setMembers[static_cast<std::size_t>(loser)];
  for (MemberNode* node = absorbed.head; node != nullptr; node = node->next)
    elementSet[static_cast<std::size_t>(node->element)] = winner;
  // A live set always holds at least itself, so the kept list has a tail.
  kept.count += absorbed.count;
  kept.tail->next = absorbed.head;
  kept.tail = absorbed.tail;
  absorbed = MemberList{};
  --setCount;
  return winner;
}
