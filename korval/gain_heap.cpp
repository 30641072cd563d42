#include "gain_heap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "heap_slot_layout.h"
#include "memory_hints.h"
#include "merge_gains.h"

namespace {

constexpr std::int32_t kRingMask = GainHeap::kMaxSiftsInFlight - 1;
static_assert((GainHeap::kMaxSiftsInFlight & kRingMask) == 0, "the ring's size is a power of two");
static_assert(sizeof(HeapSlot) == kSlotBytes, "the placement counts the slots' bytes");

}  // namespace

GraphEdge SlotView::operator[](std::int32_t i) const {
  const HeapSlot& slot = heap_->slot_[static_cast<std::size_t>(i)];
  GraphEdge edge = heap_->EdgeOf(slot.edge);
  edge.gain = slot.gain;
  return edge;
}

std::int32_t GainHeap::DefaultSiftsInFlight() {
  return kPrefetchInstructions ? kMaxSiftsInFlight : 1;
}

GainHeap::GainHeap(const GraphEdge* edges, std::int32_t edgeCount)
    : capacity(edgeCount), records_(edges) {
  const std::size_t slotCount = static_cast<std::size_t>(edgeCount) + 2;
  AssignAdvised(storage_, RecordsForSlots(slotCount, 0), GraphEdge{0, 0, 0.0, 0.0});
  const SlotPlacement p =
      PlaceSlots(storage_.data(), storage_.size() * sizeof(GraphEdge), slotCount, 0);
  slot_ = reinterpret_cast<HeapSlot*>(reinterpret_cast<unsigned char*>(storage_.data()) + p.slots);
  slot_[0] = HeapSlot{0.0, 0, 0};
  for (std::int32_t j = 0; j < edgeCount; ++j)
    slot_[static_cast<std::size_t>(j) + 1] = HeapSlot{edges[j].gain, j, 0};
  slot_[slotCount - 1] = HeapSlot{0.0, 0, 0};
}

GainHeap::GainHeap(const PixelGraph& graph, bool diagonals)
    : capacity(graph.edgeCount), keys_(graph.width, diagonals) {
  const std::size_t slotCount = static_cast<std::size_t>(capacity) + 2;
  const std::size_t keyCount = static_cast<std::size_t>(keys_.KeyCount(graph.nodeCount));
  AssignAdvised(storage_, RecordsForSlots(slotCount, keyCount), GraphEdge{0, 0, 0.0, 0.0});
  unsigned char* const block = reinterpret_cast<unsigned char*>(storage_.data());
  const SlotPlacement p =
      PlaceSlots(block, storage_.size() * sizeof(GraphEdge), slotCount, keyCount);
  slot_ = reinterpret_cast<HeapSlot*>(block + p.slots);
  double* const weight = reinterpret_cast<double*>(block + p.weights);
  weight_ = weight;
  slot_[0] = HeapSlot{0.0, 0, 0};
  for (std::int32_t j = 0; j < capacity; ++j) {
    const GraphEdge& edge = graph.edges[static_cast<std::size_t>(j)];
    const std::int32_t key = keys_.KeyOf(edge.a, edge.b);
    weight[key] = edge.w;
    slot_[static_cast<std::size_t>(j) + 1] = HeapSlot{edge.gain, key, 0};
  }
  slot_[slotCount - 1] = HeapSlot{0.0, 0, 0};
}

GainHeap::GainHeap(PixelGraph&& graph, bool diagonals)
    : capacity(graph.edgeCount), keys_(graph.width, diagonals) {
  storage_ = std::move(graph.edges);
  graph.edges.clear();
  graph.edgeCount = 0;
  const std::size_t edgeCount = static_cast<std::size_t>(capacity);
  const std::size_t slotCount = edgeCount + 2;
  const std::size_t keyCount = static_cast<std::size_t>(keys_.KeyCount(graph.nodeCount));
  unsigned char* const block = reinterpret_cast<unsigned char*>(storage_.data());
  const SlotPlacement p =
      PlaceSlots(block, storage_.size() * sizeof(GraphEdge), slotCount, keyCount);

  // The records are rewritten in place in three passes, each of which writes
  // only bytes whose records it has already read.  The weights fill the end
  // of the block, where the records from `high` on lie: those are read first,
  // from the last down, their slots kept aside and their weights written;
  // going down, a weight (at 8·key past p.weights, and key ≥ j in the order
  // the graph emits its edges) lands at or above the record being read,
  // which is checked before anything is written.  The records below `high`
  // then move forward into their slots, which lie at or below them once the
  // first few are held aside; last, the kept slots are written.
  const std::size_t high = std::min(edgeCount, p.weights / sizeof(GraphEdge));
  const auto recordAt = [block](std::size_t j) {
    GraphEdge edge;
    std::memcpy(&edge, block + j * sizeof(GraphEdge), sizeof edge);
    return edge;
  };
  bool inPlace = p.fits;
  for (std::size_t j = high; inPlace && j < edgeCount; ++j) {
    const GraphEdge edge = recordAt(j);
    const std::size_t key = static_cast<std::size_t>(keys_.KeyOf(edge.a, edge.b));
    inPlace = p.weights + key * sizeof(double) >= j * sizeof(GraphEdge);
  }
  if (!inPlace) {
    // Too small a block, or edges in another order: the heap gets its own.
    std::vector<GraphEdge> edges = std::move(storage_);
    PixelGraph copy;
    copy.edges = std::move(edges);
    copy.edgeCount = capacity;
    copy.nodeCount = graph.nodeCount;
    copy.width = graph.width;
    copy.height = graph.height;
    GainHeap fresh(copy, diagonals);
    storage_ = std::move(fresh.storage_);
    slot_ = fresh.slot_;
    weight_ = fresh.weight_;
    return;
  }

  std::vector<double> keptGain(edgeCount - high);
  std::vector<std::int32_t> keptKey(edgeCount - high);
  for (std::size_t j = edgeCount; j-- > high;) {
    const GraphEdge edge = recordAt(j);
    const std::int32_t key = keys_.KeyOf(edge.a, edge.b);
    keptGain[j - high] = edge.gain;
    keptKey[j - high] = key;
    std::memcpy(block + p.weights + static_cast<std::size_t>(key) * sizeof(double), &edge.w,
                sizeof edge.w);
  }
  // From j = 8 on slot j + 1 ends before record j + 1 begins (the slots
  // start at most 48 bytes into the block); the first records' slots reach
  // into the records after them, which are therefore read beforehand.
  constexpr std::size_t kHeldAside = 16;
  GraphEdge first[kHeldAside];
  for (std::size_t j = 0; j < std::min(high, kHeldAside); ++j) first[j] = recordAt(j);
  for (std::size_t j = 0; j < high; ++j) {
    const GraphEdge edge = j < kHeldAside ? first[j] : recordAt(j);
    const std::int32_t key = keys_.KeyOf(edge.a, edge.b);
    std::memcpy(block + p.weights + static_cast<std::size_t>(key) * sizeof(double), &edge.w,
                sizeof edge.w);
    const HeapSlot slot{edge.gain, key, 0};
    std::memcpy(block + p.slots + (j + 1) * sizeof(HeapSlot), &slot, sizeof slot);
  }
  for (std::size_t j = high; j < edgeCount; ++j) {
    const HeapSlot slot{keptGain[j - high], keptKey[j - high], 0};
    std::memcpy(block + p.slots + (j + 1) * sizeof(HeapSlot), &slot, sizeof slot);
  }
  const HeapSlot unused{0.0, 0, 0};
  std::memcpy(block + p.slots, &unused, sizeof unused);
  std::memcpy(block + p.slots + (slotCount - 1) * sizeof(HeapSlot), &unused, sizeof unused);
  slot_ = reinterpret_cast<HeapSlot*>(block + p.slots);
  weight_ = reinterpret_cast<const double*>(block + p.weights);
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
  Settle();
  HeapSlot* const slot = slot_;
  const HeapSlot moving = slot[k];
  std::int64_t hole = k;
  for (;;) {
    const std::int64_t left = 2 * hole;
    if (left > size) break;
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
  HeapSlot& slot = slot_[static_cast<std::size_t>(i)];
  const double old = slot.gain;
  const GraphEdge edge = EdgeOf(slot.edge);
  const std::int32_t ra = disjointSet->Find(edge.a);
  const std::int32_t rb = disjointSet->Find(edge.b);
  if (ra == rb) {
    slot.gain = 0.0;
  } else {
    const double balance = balanceTerms.Gain(disjointSet->elementCount,
                                             disjointSet->setSize[static_cast<std::size_t>(ra)],
                                             disjointSet->setSize[static_cast<std::size_t>(rb)]);
    slot.gain = MergeGain(balance, balanceWeight, EdgeEntropyGain(edge, loopWeights));
  }
  const std::int32_t current = old == slot.gain ? 1 : 0;
  // A current top between two sets is merged next: the join walks their
  // member lists.
  if (current == 1 && ra != rb) {
    TouchForRead(disjointSet->setMembers.data() + ra);
    TouchForRead(disjointSet->setMembers.data() + rb);
  }
  return current;
}

inline void GainHeap::FetchRefreshInputs(std::int32_t key) const {
  std::int32_t a = 0, b = 0;
  Ends(key, a, b);
  TouchForRead(disjointSet->elementSet.data() + a);
  TouchForRead(disjointSet->elementSet.data() + b);
  TouchForRead(loopWeights + a);
  TouchForRead(loopWeights + b);
  if (records_ != nullptr)
    TouchForRead(records_ + key);
  else
    TouchForRead(weight_ + key);
}

inline void GainHeap::FetchSetSizes(std::int32_t key) const {
  std::int32_t a = 0, b = 0;
  Ends(key, a, b);
  TouchForRead(disjointSet->setSize.data() + disjointSet->Find(a));
  TouchForRead(disjointSet->setSize.data() + disjointSet->Find(b));
}

void GainHeap::MoveLastToTop() {
  while (Pending(size)) Advance();
  slot_[1] = slot_[size];
  --size;
}

void GainHeap::SiftTopDown() {
  if (siftsInFlight <= 1)
    SiftTopDownAlone();
  else
    SiftTopDownOverlapped();
}

void GainHeap::Settle() {
  while (inFlight_ > 0) Advance();
}

// The next re-evaluation takes whichever child rises into the top: the sizes
// of its sets are fetched now, its other inputs were fetched during the
// previous sift, once the top's children had settled.  Where fetching ahead
// can only be done by loading (no prefetch instructions), those loads, two of
// them behind a Find, hold the sift up for longer than they save, and only
// the sift's own slots are fetched.
void GainHeap::SiftTopDownAlone() {
  constexpr bool kFetchInputs = kPrefetchInstructions;
  Settle();
  HeapSlot* const slot = slot_;
  const std::int64_t n = size;
  if (kFetchInputs && n >= 2) FetchSetSizes(slot[2].edge);
  if (kFetchInputs && n >= 3) FetchSetSizes(slot[3].edge);
  const HeapSlot moving = slot[1];
  std::int64_t hole = 1;
  bool nextFetched = !kFetchInputs;
  for (;;) {
    const std::int64_t left = 2 * hole;
    if (left > n) break;
    // The sixteen slots four levels down, in four lines: the pair this sift
    // reads four steps later is one of them.
    const std::int64_t ahead = hole << 4;
    if (ahead + 15 <= n) {
      const char* lines = reinterpret_cast<const char*>(slot + ahead);
      TouchForRead(lines);
      TouchForRead(lines + 64);
      TouchForRead(lines + 128);
      TouchForRead(lines + 192);
    }
    const double leftGain = slot[left].gain;
    const double rightGain = slot[left + 1].gain;
    const int leftUp = leftGain > moving.gain;
    const int rightUp =
        static_cast<int>(left < n) & (leftUp ? rightGain > leftGain : rightGain > moving.gain);
    if ((leftUp | rightUp) == 0) break;
    const std::int64_t larger = left + rightUp;
    slot[hole] = slot[larger];
    hole = larger;
    if (!nextFetched && hole >= 4) {
      nextFetched = true;
      FetchRefreshInputs(slot[2].edge);
      FetchRefreshInputs(slot[3].edge);
    }
  }
  slot[hole] = moving;
  if (!nextFetched) {
    if (n >= 2) FetchRefreshInputs(slot[2].edge);
    if (n >= 3) FetchRefreshInputs(slot[3].edge);
  }
}

// One step of a sift in flight, the two comparisons of SiftDown; false once
// its record is placed.
inline bool GainHeap::Step(InFlight& sift) {
  HeapSlot* const slot = slot_;
  const std::int64_t hole = sift.hole;
  const std::int64_t left = 2 * hole;
  if (left > sift.bound) {
    slot[hole] = HeapSlot{sift.gain, sift.edge, 0};
    return false;
  }
  // The eight slots three levels down, in two lines.
  const std::int64_t ahead = hole << 3;
  if (ahead + 7 <= sift.bound) {
    const char* lines = reinterpret_cast<const char*>(slot + ahead);
    TouchForRead(lines);
    TouchForRead(lines + 64);
  }
  // Flags combined without branching: only the choice between the two
  // children is hard to predict.
  const double leftGain = slot[left].gain;
  const double rightGain = slot[left + 1].gain;
  const int leftUp = leftGain > sift.gain;
  const int rightUp = static_cast<int>(left < sift.bound) &
                      (leftUp ? rightGain > leftGain : rightGain > sift.gain);
  if ((leftUp | rightUp) == 0) {
    slot[hole] = HeapSlot{sift.gain, sift.edge, 0};
    return false;
  }
  const std::int64_t larger = left + rightUp;
  slot[hole] = slot[larger];
  sift.hole = larger;
  ++sift.depth;
  return true;
}

// One step of every sift in flight, oldest first; placed sifts leave from the
// oldest end.
void GainHeap::Advance() {
  for (std::int32_t i = 0; i < inFlight_; ++i) {
    InFlight& sift = ring_[(oldest_ + i) & kRingMask];
    if (sift.hole != 0 && !Step(sift)) sift.hole = 0;
  }
  while (inFlight_ > 0 && ring_[oldest_].hole == 0) {
    oldest_ = (oldest_ + 1) & kRingMask;
    --inFlight_;
  }
}

// Whether a sift in flight may still write `position`: its hole is the
// position or one of its ancestors.
bool GainHeap::Pending(std::int64_t position) const {
  if (inFlight_ == 0) return false;
  const std::int32_t depth = DepthOf(position);
  for (std::int32_t i = 0; i < inFlight_; ++i) {
    const InFlight& sift = ring_[(oldest_ + i) & kRingMask];
    if (sift.hole != 0 && AtOrAbove(sift.hole, sift.depth, position, depth)) return true;
  }
  return false;
}

// Every round of Advance moves each sift in flight one level down, so a sift
// stays as many levels above the earlier ones as it started: a new sift's
// first step reads slots 2 and 3, and the sift before it has by then gone at
// least two levels down.  Each sift therefore reads only slots the earlier
// ones have finished with, and the last slot, which they may still reach, is
// waited for by MoveLastToTop.
void GainHeap::SiftTopDownOverlapped() {
  HeapSlot* const slot = slot_;
  if (size >= 2) FetchSetSizes(slot[2].edge);
  if (size >= 3) FetchSetSizes(slot[3].edge);
  const std::int32_t most = std::min(siftsInFlight, kMaxSiftsInFlight);
  while (inFlight_ >= most) Advance();
  InFlight& sift = ring_[(oldest_ + inFlight_) & kRingMask];
  sift = InFlight{slot[1].gain, 1, size, slot[1].edge, 0};
  ++inFlight_;
  if (!Step(sift)) sift.hole = 0;
  // Keep a place free, and take the sift below slots 2 and 3 before the
  // next one starts (and their inputs are fetched for the re-evaluation).
  while (inFlight_ >= most) Advance();
  while (sift.hole != 0 && sift.hole < 4) Advance();
  if (size >= 2) FetchRefreshInputs(slot[2].edge);
  if (size >= 3) FetchRefreshInputs(slot[3].edge);
  // One more round before the top's re-evaluation gives the set sizes fetched
  // at the start the time to arrive.
  if (inFlight_ > 0) Advance();
}
