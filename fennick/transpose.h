// Converting between the host's column-major arrays and the row-major grids.
#ifndef FENNICK_TRANSPOSE_H
#define FENNICK_TRANSPOSE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace fennick {

// out[j * inRows + i] = in[i * inCols + j].  A column-major rows x cols array is
// the row-major cols x rows one, so this converts in both directions.  Done in
// tiles, so that the strided side stays in cache instead of missing on every
// element of a large image.
template <typename T>
void Transpose(const T* in, std::int32_t inRows, std::int32_t inCols, T* out) {
  constexpr std::int32_t kTile = 32;
  for (std::int32_t i0 = 0; i0 < inRows; i0 += kTile) {
    const std::int32_t i1 = std::min(inRows, i0 + kTile);
    for (std::int32_t j0 = 0; j0 < inCols; j0 += kTile) {
      const std::int32_t j1 = std::min(inCols, j0 + kTile);
      for (std::int32_t i = i0; i < i1; ++i)
        for (std::int32_t j = j0; j < j1; ++j)
          out[static_cast<std::size_t>(j) * inRows + i] = in[static_cast<std::size_t>(i) * inCols + j];
    }
  }
}

}  // namespace fennick

#endif
