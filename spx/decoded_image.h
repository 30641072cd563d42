// An image as its file holds it, before spx reduces it to 8-bit gray or RGB.
#ifndef SPX_DECODED_IMAGE_H
#define SPX_DECODED_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace spx {

struct DecodedImage {
  int width = 0;
  int height = 0;
  int channels = 0;   // 1 gray, 2 gray + alpha, 3 RGB, 4 RGBA
  int bitDepth = 8;   // 8 or 16
  std::vector<std::uint16_t> samples;  // row-major, interleaved
};

// Refuses, before anything is allocated, sizes the plug-ins cannot take:
// sides above 65536 or more than 2^31 - 1 pixels.
void CheckImageSize(long long width, long long height);

}  // namespace spx

#endif
