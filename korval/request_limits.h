// What a korval request must satisfy before anything is allocated: every
// count that the graph and the clustering form stays within int32, and the
// balancing weight stays finite.  Shared by every way in, so each refuses
// exactly the same requests.
#ifndef KORVAL_REQUEST_LIMITS_H
#define KORVAL_REQUEST_LIMITS_H

#include <cmath>
#include <cstdint>

inline constexpr std::int64_t kKorvalMaxCount = 2147483647;
// Beyond this the balancing weight, up to a few times nC·lambda, could overflow
// to infinity, and infinite gains turn into NaN gains that never test current.
inline constexpr double kMaxBalanceLambda = 1e300;

// Whether truncation toward zero lands in the int32 range (false for NaN).
inline bool TruncatesIntoInt32(double value) {
  return value > -2147483649.0 && value < 2147483648.0;
}

inline bool BalanceLambdaInRange(std::int32_t nC, double lambda) {
  return std::fabs(static_cast<double>(nC) * lambda) <= kMaxBalanceLambda;
}

inline std::int64_t EdgeRoomPerPixel(std::int32_t conn8) { return conn8 == 1 ? 4 : 2; }

// Both sides may be near 2^31, so the pixel count is bounded here before it is
// multiplied by anything else: the edge room alone would pass the int64 range.
inline bool EdgeRoomFits(std::int64_t pixelCount, std::int32_t conn8) {
  return pixelCount <= kKorvalMaxCount / EdgeRoomPerPixel(conn8);
}

// For pixel counts that passed EdgeRoomFits.
inline bool ElementCountFits(std::int64_t pixelCount, std::int64_t channels) {
  return pixelCount * channels <= kKorvalMaxCount;
}

#endif
