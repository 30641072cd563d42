// What an image and a request must satisfy for GrowSuperpixels, and how a
// requested count is read.  Shared by every way in, so each accepts and
// refuses exactly the same inputs.
#ifndef PIMBREL_IMAGE_LIMITS_H
#define PIMBREL_IMAGE_LIMITS_H

#include <cstddef>
#include <cstdint>
#include <limits>

// Packed queue positions hold a column and a row in 16 bits each.
inline constexpr std::size_t kPimbrelMaxSide = 65536;
inline constexpr std::size_t kPimbrelMaxPixels =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

inline bool SidesFit(std::size_t rows, std::size_t cols) {
  return rows <= kPimbrelMaxSide && cols <= kPimbrelMaxSide;
}

// Every channel becomes a plane of doubles; their total must be addressable.
inline bool PlanesFit(std::size_t pixelCount, std::size_t channels) {
  constexpr std::size_t kMaxValues =
      static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(double);
  return channels <= kPimbrelMaxPixels && (channels == 0 || pixelCount <= kMaxValues / channels);
}

// Toward zero; what has no 32-bit truncation (NaN, ±Inf, out of range)
// becomes the most negative count, which asks for no seeds.
inline std::int32_t TruncateRequestedCount(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

#endif
