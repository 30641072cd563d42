#include "gain_heap.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "memory_hints.h"
#include "merge_gains.h"

GainHeap::GainHeap(const GraphEdge* edges, std::int32_t edgeCount) : capacity(edgeCount) {
  AssignAdvised(slots, static_cast<std::size_t>(edgeCount) + 1, GraphEdge{0, 0, 0.0, 0.0});
  std::copy(edges, edges + edgeCount, slots.begin() + 1);
}

GainHeap::GainHeap(std::vector<GraphEdge>&& edges, std::int32_t edgeCount)
    : slots(std::move(edges)), capacity(edgeCount) {
  const std::size_t count = static_cast<std::size_t>(edgeCount);
  if (slots.size() < count + 1) slots.resize(count + 1);
  std::copy_backward(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(count),
                     slots.begin() + static_cast<std::ptrdiff_t>(count) + 1);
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
  //
  // Below the top levels every step waits for its children's cache line, so
  // each step also asks for the eight slots three levels down, which two steps
  // later hold the children of wherever the hole has gone.
  GraphEdge* const slot = slots.data();
  const GraphEdge moving = slot[k];
  std::int64_t hole = k;
  for (;;) {
    const std::int64_t left = 2 * hole;
    if (left > size) break;
    if (8 * hole + 7 <= size) {
      const char* ahead = reinterpret_cast<const char*>(slot + 8 * hole);
      PrefetchForRead(ahead);
      PrefetchForRead(ahead + 64);
      PrefetchForRead(ahead + 128);
      PrefetchForRead(ahead + 8 * sizeof(GraphEdge) - 1);
    }
    std::int64_t larger = hole;
    double largerGain = moving.gain;
    if (slot[left].gain > largerGain) {
      larger = left;
      largerGain = slot[left].gain;
    }
    if (left + 1 <= size && slot[left + 1].gain > largerGain) larger = left + 1;
    if (larger == hole) break;
    slot[hole] = slot[larger];
    hole = larger;
  }
  slot[hole] = moving;
}

std::int32_t GainHeap::RefreshGain(std::int32_t i) {
  GraphEdge& slot = slots[static_cast<std::size_t>(i)];
  const double old = slot.gain;
  const std::int32_t ra = disjointSet->Find(slot.a);
  const std::int32_t rb = disjointSet->Find(slot.b);
  if (ra == rb) {
    slot.gain = 0.0;
  } else {
    const double balance = balanceTerms.Gain(disjointSet->elementCount,
                                             disjointSet->setSize[static_cast<std::size_t>(ra)],
                                             disjointSet->setSize[static_cast<std::size_t>(rb)]);
    slot.gain = MergeGain(balance, balanceWeight, EdgeEntropyGain(slot, loopWeights));
  }
  return old == slot.gain ? 1 : 0;
}

void GainHeap::PrefetchRefresh(std::int32_t i) const {
  const GraphEdge& slot = slots[static_cast<std::size_t>(i)];
  PrefetchForRead(disjointSet->elementSet.data() + slot.a);
  PrefetchForRead(disjointSet->elementSet.data() + slot.b);
  PrefetchForRead(loopWeights + slot.a);
  PrefetchForRead(loopWeights + slot.b);
}
