#include "pixel_queue.h"

#include <algorithm>
#include <cstdint>

#include "memory_hints.h"

void PixelQueue::Grow(std::size_t capacity) {
  // One spare element to shift the distances into place.
  std::vector<double> distanceBlock;
  distanceBlock.reserve(capacity + 1);
  AdviseLargePages(distanceBlock.data(), (capacity + 1) * sizeof(double));
  distanceBlock.resize(capacity + 1);
  std::vector<Item> items;
  items.reserve(capacity);
  AdviseLargePages(items.data(), capacity * sizeof(Item));
  items.resize(capacity);

  const bool onPairStart = reinterpret_cast<std::uintptr_t>(distanceBlock.data()) % 16 == 8;
  double* distances = distanceBlock.data() + (onPairStart ? 0 : 1);
  std::copy(distance_, distance_ + size_, distances);
  std::copy(item_, item_ + size_, items.data());

  distanceBlock_.swap(distanceBlock);
  items_.swap(items);
  distance_ = distances;
  item_ = items_.data();
  capacity_ = capacity;
}
