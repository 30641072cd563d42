#include "pixel_queue.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "memory_hints.h"

void PixelQueue::Grow(std::size_t capacity) {
  // One spare element to shift the distances into place.
  std::unique_ptr<double[]> distanceBlock(new double[capacity + 1]);
  AdviseLargePages(distanceBlock.get(), (capacity + 1) * sizeof(double));
  std::unique_ptr<Item[]> items(new Item[capacity]);
  AdviseLargePages(items.get(), capacity * sizeof(Item));

  const bool onPairStart = reinterpret_cast<std::uintptr_t>(distanceBlock.get()) % 16 == 8;
  double* distances = distanceBlock.get() + (onPairStart ? 0 : 1);
  std::copy(distance_, distance_ + size_, distances);
  std::copy(item_, item_ + size_, items.get());

  distanceBlock_ = std::move(distanceBlock);
  items_ = std::move(items);
  distance_ = distances;
  item_ = items_.get();
  capacity_ = capacity;
}
