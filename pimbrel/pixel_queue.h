#ifndef PIMBREL_PIXEL_QUEUE_H
#define PIMBREL_PIXEL_QUEUE_H

#include <cstddef>
#include <cstdint>
#include <memory>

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
//
// The distances are kept apart from the rest of the entries, so that the walk
// down, which compares distances only, reads a half of the bytes it would
// otherwise; and they are placed so that the two children of every entry
// share one aligned 16-byte pair, never two cache lines.
class PixelQueue {
 public:
  void Reserve(std::size_t entryCount) {
    if (entryCount > capacity_) Grow(entryCount);
  }
  bool Empty() const { return size_ == 0; }
  std::size_t Size() const { return size_; }

  void Push(const QueueEntry& entry) {
    if (size_ == capacity_) Grow(capacity_ < 16 ? 16 : 2 * capacity_);
    ++size_;
    SiftUp(size_ - 1, entry.distance, Item{entry.position, entry.label});
  }

  // Requires a non-empty queue.
  QueueEntry Pop() {
    const QueueEntry result{item_[0].position, item_[0].label, distance_[0]};
    const std::size_t n = size_;
    if (n >= 2) {
      const double lastDistance = distance_[n - 1];
      const Item lastItem = item_[n - 1];
      const std::size_t m = n - 1;
      const std::size_t bottom = (m - 1) / 2;
      std::size_t hole = 0;
      std::size_t i = 0;
      while (i < bottom) {
        i = 2 * i + 2;
        if (distance_[i] > distance_[i - 1]) --i;
        Move(i, hole);
        hole = i;
      }
      if (i == bottom && m % 2 == 0) {
        Move(m - 1, hole);
        hole = m - 1;
      }
      SiftUp(hole, lastDistance, lastItem);
    }
    --size_;
    return result;
  }

  // The position of the entry that the next Pop returns; requires a
  // non-empty queue.
  std::uint32_t TopPosition() const { return item_[0].position; }

 private:
  struct Item {
    std::uint32_t position;
    std::int32_t label;
  };

  void Move(std::size_t from, std::size_t to) {
    distance_[to] = distance_[from];
    item_[to] = item_[from];
  }

  void SiftUp(std::size_t hole, double distance, Item item) {
    while (hole > 0) {
      const std::size_t parent = (hole - 1) / 2;
      if (!(distance_[parent] > distance)) break;
      Move(parent, hole);
      hole = parent;
    }
    distance_[hole] = distance;
    item_[hole] = item;
  }

  void Grow(std::size_t capacity);

  // distance_ points into distanceBlock_ at the element whose address is 8
  // past a 16-byte boundary: entry i's children 2i + 1 and 2i + 2 then start
  // at one.  Both blocks are left uninitialised, so that only the part the
  // queue reaches is ever touched.
  std::unique_ptr<double[]> distanceBlock_;
  std::unique_ptr<Item[]> items_;
  double* distance_ = nullptr;
  Item* item_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

#endif
