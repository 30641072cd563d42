// Binary max-heap of edges keyed on their last computed gain, 1-based: the
// children of slot i are 2i and 2i + 1, slot 0 is unused.  Stored gains below
// the top may be stale; only the top is ever re-evaluated.
//
// A slot holds the gain and a 32-bit key that names the edge; the edge's ends
// and weight are looked up only when the edge is re-evaluated or merged.  For
// the graph of a pixel grid the key gives the ends by arithmetic
// (GridEdgeKeys) and the weights sit in one array indexed by key, beside the
// slots in the same block of memory; for any other list of edges the key is
// the edge's index in the list.
//
// Sifts from the top may overlap: the merge loop's next re-evaluation needs
// only the new top, which the first step of a sift settles, while the steps
// further down wait for memory.  The sifts in flight move down in lockstep,
// each at least two levels below the next, so that each reads only slots the
// earlier ones are done with and makes the very comparisons it would make
// on its own.
#ifndef KORVAL_GAIN_HEAP_H
#define KORVAL_GAIN_HEAP_H

#include <cstdint>
#include <vector>

#include "balance_terms.h"
#include "graph_edge.h"
#include "grid_edge_keys.h"
#include "pixel_graph.h"
#include "vant_disjoint_set.h"

// 16 bytes: the two children of a slot share one aligned 32-byte block, and
// so one cache line.
struct HeapSlot {
  double gain;
  std::int32_t edge;
  std::int32_t unused;
};
static_assert(sizeof(HeapSlot) == 16, "two sibling slots fill an aligned 32-byte block");

struct GainHeap;

// slots[i]: slot i as an edge record {a, b, w, gain}, for a heap with no sift
// in flight (after Heapify, SiftDown or Settle).
class SlotView {
 public:
  GraphEdge operator[](std::int32_t i) const;

 private:
  friend struct GainHeap;
  explicit SlotView(const GainHeap* heap) : heap_(heap) {}
  const GainHeap* heap_;
};

struct GainHeap {
  SlotView slots{this};
  std::int32_t capacity = 0;
  std::int32_t size = 0;
  const VANTDisjointSet* disjointSet = nullptr;
  const double* loopWeights = nullptr;
  double balanceWeight = 0.0;
  // Set sizes' balance terms for disjointSet's element count, where kept.
  BalanceTerms balanceTerms;
  // How many sifts from the top may be in flight at once, from 1 (each ends
  // before the next begins) to kMaxSiftsInFlight.  Overlapping pays where the
  // processor fetches ahead on request; elsewhere a sift on its own that
  // loads four levels ahead does better.
  std::int32_t siftsInFlight = DefaultSiftsInFlight();

  static constexpr std::int32_t kMaxSiftsInFlight = 16;
  // kMaxSiftsInFlight where prefetch instructions exist, else 1.
  static std::int32_t DefaultSiftsInFlight();

  // Slot j + 1 holds edge j, keyed by its index: the edges must outlive the
  // heap.  The heap is not ordered until Heapify runs.  edgeCount must stay
  // below the int32 maximum.
  GainHeap(const GraphEdge* edges, std::int32_t edgeCount);
  // The edges of a pixel grid's graph, keyed on the grid (`diagonals`: whether
  // any edge is a diagonal one); the graph is left as it is.
  GainHeap(const PixelGraph& graph, bool diagonals);
  // The same, built in the graph's own edge array, which the heap takes over
  // (the graph is left without edges): the array has room for the slots and
  // the weights together, so the heap needs no second block of that size.
  GainHeap(PixelGraph&& graph, bool diagonals);
  // Sifts in flight and the view refer to the heap's own address.
  GainHeap(const GainHeap&) = delete;
  GainHeap& operator=(const GainHeap&) = delete;

  void Heapify();
  // Moves slot k down while a child has a strictly greater gain; between two
  // children of equal gain the left one moves up.  Finishes the sifts in
  // flight first.
  void SiftDown(std::int32_t k);
  // Recomputes slot i's gain from the current sets and loop weights; returns
  // 1 when it equals the stored gain bit for bit, else 0.
  std::int32_t RefreshGain(std::int32_t i);

  // The merge loop's operations on the top, which is always settled.
  std::int32_t TopEdge() const { return slot_[1].edge; }
  double TopGain() const { return slot_[1].gain; }
  // The edge record of a key: its ends and weight (gain 0).
  GraphEdge EdgeOf(std::int32_t key) const {
    GraphEdge edge{0, 0, WeightOf(key), 0.0};
    Ends(key, edge.a, edge.b);
    return edge;
  }
  // Moves the last slot into the top and shrinks the heap by one, once the
  // sifts in flight are done with the last slot.
  void MoveLastToTop();
  // SiftDown(1), returning as soon as the top holds its final record; the
  // rest of the sift may still be in flight.
  void SiftTopDown();
  // Finishes every sift in flight.
  void Settle();

 private:
  friend class SlotView;

  struct InFlight {
    double gain;         // the record being moved down
    std::int64_t hole;   // where it is, 0 once placed
    std::int64_t bound;  // the heap's size when the sift began
    std::int32_t edge;
    std::int32_t depth;  // of the hole
  };

  void SiftTopDownAlone();
  void SiftTopDownOverlapped();
  bool Step(InFlight& sift);
  void Advance();
  bool Pending(std::int64_t position) const;
  void FetchRefreshInputs(std::int32_t key) const;
  void FetchSetSizes(std::int32_t key) const;
  void Ends(std::int32_t key, std::int32_t& a, std::int32_t& b) const {
    if (records_ != nullptr) {
      a = records_[key].a;
      b = records_[key].b;
    } else {
      a = keys_.FirstEnd(key);
      b = keys_.SecondEnd(key);
    }
  }
  double WeightOf(std::int32_t key) const {
    return records_ != nullptr ? records_[key].w : weight_[key];
  }

  // The block holding the slots and, for a grid, the weights; a graph's edge
  // array when the heap took one over.
  std::vector<GraphEdge> storage_;
  HeapSlot* slot_ = nullptr;           // slot_[0 … capacity + 1]
  const double* weight_ = nullptr;     // by key, for a grid
  const GraphEdge* records_ = nullptr; // by key, for a list of edges
  GridEdgeKeys keys_;

  InFlight ring_[kMaxSiftsInFlight] = {};
  std::int32_t oldest_ = 0;
  std::int32_t inFlight_ = 0;
};

#endif
