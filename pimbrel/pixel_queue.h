#ifndef PIMBREL_PIXEL_QUEUE_H
#define PIMBREL_PIXEL_QUEUE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// A pixel proposed to a region.  The column sits in the high 16 bits of
// `position` and the row in the low 16, so both must be below 65,536.
struct QueueEntry {
  std::uint32_t position;
  std::int32_t label;
  double distance;
};

inline std::uint32_t PackPosition(std::int32_t x, std::int32_t y) {
  return static_cast<std::uint32_t>(x) * 65536u + static_cast<std::uint32_t>(y);
}
inline std::int32_t ColumnOf(std::uint32_t position) {
  return static_cast<std::int32_t>(position >> 16);
}
inline std::int32_t RowOf(std::uint32_t position) {
  return static_cast<std::int32_t>(position & 0xFFFFu);
}

// Binary min-heap on `distance`.  Its order among equal distances shows in
// which region wins a pixel, so the sift steps are fixed: a push never passes
// an entry of equal distance, and a pop walks the hole down along the smaller
// child (the right one on a tie) to the bottom before sifting the last entry
// back up.
class PixelQueue {
 public:
  void Reserve(std::size_t entryCount) { heap_.reserve(entryCount); }
  bool Empty() const { return heap_.empty(); }
  std::size_t Size() const { return heap_.size(); }

  void Push(const QueueEntry& entry) {
    heap_.push_back(entry);
    SiftUp(heap_.size() - 1, entry);
  }

  // Requires a non-empty queue.
  QueueEntry Pop() {
    const QueueEntry result = heap_[0];
    const std::size_t n = heap_.size();
    if (n >= 2) {
      const QueueEntry last = heap_[n - 1];
      const std::size_t m = n - 1;
      const std::size_t bottom = (m - 1) / 2;
      std::size_t hole = 0;
      std::size_t i = 0;
      while (i < bottom) {
        i = 2 * i + 2;
        if (heap_[i].distance > heap_[i - 1].distance) --i;
        heap_[hole] = heap_[i];
        hole = i;
      }
      if (i == bottom && m % 2 == 0) {
        heap_[hole] = heap_[m - 1];
        hole = m - 1;
      }
      SiftUp(hole, last);
    }
    heap_.pop_back();
    return result;
  }

 private:
  void SiftUp(std::size_t hole, const QueueEntry& entry) {
    while (hole > 0) {
      const std::size_t parent = (hole - 1) / 2;
      if (!(heap_[parent].distance > entry.distance)) break;
      heap_[hole] = heap_[parent];
      hole = parent;
    }
    heap_[hole] = entry;
  }

  std::vector<QueueEntry> heap_;
};

#endif
