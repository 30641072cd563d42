#ifndef PIMBREL_CHANNEL_PLANES_H
#define PIMBREL_CHANNEL_PLANES_H

#include <cstddef>
#include <vector>

#include "memory_hints.h"

// The image as one plane per channel, each height × width values in row-major
// order (row y, column x at y·width + x).  The planes belong to whoever filled
// the table; the table only points at them.
struct ChannelPlanes {
  std::vector<const double*> plane;
};

// `channels` planes of pixelCount values each, held in `values`;
// fillPlane(c, plane) writes plane c.  The growing reads the planes at pixels
// anywhere in the image, so their block goes onto large pages, as in the
// plug-in.
template <typename FillPlane>
ChannelPlanes PlanesFilledBy(std::size_t pixelCount, std::size_t channels,
                             std::vector<double>& values, FillPlane fillPlane) {
  AssignAdvised(values, pixelCount * channels, 0.0);
  ChannelPlanes planes;
  planes.plane.resize(channels);
  for (std::size_t c = 0; c < channels; ++c) {
    double* plane = values.data() + c * pixelCount;
    planes.plane[c] = plane;
    fillPlane(c, plane);
  }
  return planes;
}

// The planes of interleaved samples (pixel p's channel c at
// samples[p·stride + c]), held in `values`.
template <typename Sample>
ChannelPlanes PlanesFromInterleaved(const Sample* samples, std::size_t pixelCount,
                                    std::size_t channels, std::size_t stride,
                                    std::vector<double>& values) {
  return PlanesFilledBy(pixelCount, channels, values, [&](std::size_t c, double* plane) {
    for (std::size_t p = 0; p < pixelCount; ++p) plane[p] = static_cast<double>(samples[p * stride + c]);
  });
}

#endif
