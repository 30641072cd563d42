// Binary max-heap of edges keyed on their last computed gain, 1-based: the
// children of slot i are 2i and 2i + 1, slot 0 is unused.  Stored gains below
// the top may be stale; only the top is ever re-evaluated.
#ifndef KORVAL_GAIN_HEAP_H
#define KORVAL_GAIN_HEAP_H

#include <cstdint>
#include <vector>

#include "balance_terms.h"
#include "graph_edge.h"
#include "vant_disjoint_set.h"

struct GainHeap {
  std::vector<GraphEdge> slots;
  std::int32_t capacity = 0;
  std::int32_t size = 0;
  const VANTDisjointSet* disjointSet = nullptr;
  const double* loopWeights = nullptr;
  double balanceWeight = 0.0;
  // Set sizes' balance terms for disjointSet's element count, where kept.
  BalanceTerms balanceTerms;

  // Slot j + 1 holds a copy of edges[j]; the heap is not ordered until
  // Heapify runs.  edgeCount must stay below the int32 maximum.
  GainHeap(const GraphEdge* edges, std::int32_t edgeCount);
  // The same, built in the storage of the first edgeCount records of
  // `edges`, which the heap takes over: a graph's edge array has room for
  // more records than it holds, so the heap needs no second array.
  GainHeap(std::vector<GraphEdge>&& edges, std::int32_t edgeCount);

  void Heapify();
  // Moves slot k down while a child has a strictly greater gain; between two
  // children of equal gain the left one moves up.
  void SiftDown(std::int32_t k);
  // Recomputes slot i's gain from the current sets and loop weights; returns
  // 1 when it equals the stored gain bit for bit, else 0.
  std::int32_t RefreshGain(std::int32_t i);
  // Starts fetching what RefreshGain(i) reads besides the slot itself.
  void PrefetchRefresh(std::int32_t i) const;
};

#endif
