#include "gain_heap.h"

#include <cstddef>

#include "merge_gains.h"

GainHeap::GainHeap(const GraphEdge* edges, std::int32_t edgeCount)
    : slots(static_cast<std::size_t>(edgeCount) + 1), capacity(edgeCount) {
  for (std::int32_t j = 0; j < edgeCount; ++j) slots[static_cast<std::size_t>(j) + 1] = edges[j];
}

void GainHeap::Heapify() {
  size = capacity;
  for (std::int32_t i = size / 2; i >= 1; --i) SiftDown(i);
}

void GainHeap::SiftDown(std::int32_t k) {
  // The record being moved stays in hand while the larger children move up
  // into the hole; this ends where swapping it down level by level would, as
  // every comparison is against its own gain.  Child indices are formed in 64
  // bits: 2k may pass the int32 range when the heap holds close to 2^31 edges.
  const GraphEdge moving = slots[static_cast<std::size_t>(k)];
  std::int64_t hole = k;
  for (;;) {
    const std::int64_t left = 2 * hole;
    if (left > size) break;
    std::int64_t larger = hole;
    double largerGain = moving.gain;
    if (slots[static_cast<std::size_t>(left)].gain > largerGain) {
      larger = left;
      largerGain = slots[static_cast<std::size_t>(left)].gain;
    }
    if (left + 1 <= size && slots[static_cast<std::size_t>(left + 1)].gain > largerGain)
      larger = left + 1;
    if (larger == hole) break;
    slots[static_cast<std::size_t>(hole)] = slots[static_cast<std::size_t>(larger)];
    hole = larger;
  }
  slots[static_cast<std::size_t>(hole)] = moving;
}

std::int32_t GainHeap::RefreshGain(std::int32_t i) {
  GraphEdge& slot = slots[static_cast<std::size_t>(i)];
  const double old = slot.gain;
  const std::int32_t ra = disjointSet->Find(slot.a);
  const std::int32_t rb = disjointSet->Find(slot.b);
  if (ra == rb) {
    slot.gain = 0.0;
  } else {
    const double balance =
        BalanceGain(disjointSet->elementCount, disjointSet->setSize[static_cast<std::size_t>(ra)],
                    disjointSet->setSize[static_cast<std::size_t>(rb)]);
    slot.gain = MergeGain(balance, balanceWeight, EdgeEntropyGain(slot, loopWeights));
  }
  return old == slot.gain ? 1 : 0;
}
