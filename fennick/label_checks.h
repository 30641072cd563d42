// What an image size, a region count and a label map must satisfy for the
// distance computation.  Shared by every way in, so each accepts and refuses
// exactly the same inputs.
#ifndef FENNICK_LABEL_CHECKS_H
#define FENNICK_LABEL_CHECKS_H

#include <cstddef>
#include <cstdint>

namespace fennick {

// Pixel indices and counts are 32-bit signed integers.
inline constexpr std::size_t kMaxPixels = 2147483647u;

inline bool ImageSizeFits(std::size_t rows, std::size_t cols) {
  return rows <= kMaxPixels && cols <= kMaxPixels && (rows == 0 || cols <= kMaxPixels / rows);
}

// Whether truncation toward zero gives a count from 0 to 2^31 − 1 (false for
// NaN): anything above −1 truncates to 0 or more.
inline bool RegionCountInRange(double value) { return value > -1.0 && value < 2147483648.0; }

// Labels index the regions, so each must lie in 0 to regionCount − 1.  The
// position of the first label outside that range in storage order, or −1.
// Walks the labels once, so an image without pixels costs nothing whatever
// its sides.
inline std::ptrdiff_t FirstLabelOutside(const std::int32_t* labels, std::size_t count,
                                        std::int32_t regionCount) {
  for (std::size_t i = 0; i < count; ++i)
    if (labels[i] < 0 || labels[i] >= regionCount) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

}  // namespace fennick

#endif
