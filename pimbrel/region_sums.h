#ifndef PIMBREL_REGION_SUMS_H
#define PIMBREL_REGION_SUMS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "channel_planes.h"

// Running sums of every region's pixels.  Regions keep sums rather than means
// so that absorbing a pixel costs additions only and a candidate's distance
// is reproduced exactly from the same sums.
struct RegionSums {
  RegionSums(std::int32_t regionCount, std::int32_t channelCount)
      : channels(channelCount),
        channelSums(static_cast<std::size_t>(regionCount) * static_cast<std::size_t>(channelCount),
                    0.0),
        sumX(static_cast<std::size_t>(regionCount), 0.0),
        sumY(static_cast<std::size_t>(regionCount), 0.0),
        count(static_cast<std::size_t>(regionCount), 0.0) {}

  std::int32_t channels;
  // Region L's sum of channel c at L·channels + c, so one region's colour is
  // contiguous.
  std::vector<double> channelSums;
  std::vector<double> sumX;
  std::vector<double> sumY;
  std::vector<double> count;
};

inline void AbsorbPixel(RegionSums& sums, const ChannelPlanes& planes, std::int32_t label,
                        std::size_t pixel, std::int32_t x, std::int32_t y) {
  const std::size_t region = static_cast<std::size_t>(label);
  double* colourSum = sums.channelSums.data() + region * static_cast<std::size_t>(sums.channels);
  for (std::int32_t c = 0; c < sums.channels; ++c) colourSum[c] += planes.plane[c][pixel];
  sums.sumX[region] += x;
  sums.sumY[region] += y;
  sums.count[region] += 1.0;
}

// Squared distance of pixel (x, y), at `pixel` in the planes, to the mean of
// region `label`, its positional part weighted by spatialWeight.  Worked on the
// sums scaled by the region's size and divided once at the end; the order of
// the operations fixes the result to the last bit.
inline double CandidateDistance(const RegionSums& sums, const ChannelPlanes& planes,
                                std::int32_t label, std::size_t pixel, std::int32_t x,
                                std::int32_t y, double spatialWeight) {
  const std::size_t region = static_cast<std::size_t>(label);
  const double n = sums.count[region];
  const double* colourSum =
      sums.channelSums.data() + region * static_cast<std::size_t>(sums.channels);
  double colour = 0.0;
  for (std::int32_t c = 0; c < sums.channels; ++c) {
    const double diff = colourSum[c] - n * planes.plane[c][pixel];
    colour = colour + diff * diff;
  }
  const double ex = sums.sumX[region] - static_cast<double>(x) * n;
  const double ey = sums.sumY[region] - static_cast<double>(y) * n;
  return ((ey * ey + ex * ex) * spatialWeight + colour) / (n * n);
}

#endif
