#include "vant_disjoint_set.h"

#include <cstddef>

#include "memory_hints.h"

VANTDisjointSet::VANTDisjointSet(std::int32_t n) : setCount(n), elementCount(n) {
  // Find and Join reach these arrays at scattered elements.
  const std::size_t count = static_cast<std::size_t>(n);
  AssignAdvised(elementSet, count, std::int32_t{0});
  AssignAdvised(setSize, count, std::int32_t{1});
  AssignAdvised(setMembers, count, MemberList{kNoMember, kNoMember, 0});
  AssignAdvised(nextMember, count, kNoMember);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    elementSet[k] = i;
    setMembers[k] = MemberList{i, i, 1};
  }
}

void VANTDisjointSet::Release() noexcept {
  std::vector<std::int32_t>().swap(elementSet);
  std::vector<std::int32_t>().swap(setSize);
  std::vector<MemberList>().swap(setMembers);
  std::vector<std::int32_t>().swap(nextMember);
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
  for (std::int32_t e = absorbed.head; e != kNoMember; e = nextMember[static_cast<std::size_t>(e)])
    elementSet[static_cast<std::size_t>(e)] = winner;
  // A live set always holds at least itself, so the kept list has a tail.
  kept.count += absorbed.count;
  nextMember[static_cast<std::size_t>(kept.tail)] = absorbed.head;
  kept.tail = absorbed.tail;
  absorbed = MemberList{kNoMember, kNoMember, 0};
  --setCount;
  return winner;
}
