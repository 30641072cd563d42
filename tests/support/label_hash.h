#ifndef SPX_TEST_LABEL_HASH_H
#define SPX_TEST_LABEL_HASH_H

#include <cstdint>
#include <vector>

// FNV-1a over row-major labels as little-endian int32: how expected label
// maps computed by the reference scripts are written down in the tests.
inline std::uint64_t Fnv1a(const std::vector<std::int32_t>& labels) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::int32_t label : labels) {
    const auto bits = static_cast<std::uint32_t>(label);
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (bits >> shift) & 0xFFu;
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

#endif
