#ifndef SPX_TEST_IMAGES_H
#define SPX_TEST_IMAGES_H

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit image, row-major with interleaved channels.
struct TestImage {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t at(int y, int x, int c) const {
    return pixels[(static_cast<std::size_t>(y) * width + x) * channels + c];
  }
};

// Decodes a PNG or JPEG file; throws std::runtime_error naming the file.
TestImage LoadTestImage(const std::string& path);
// A file of the sample photos bundled with the project (samples/).
std::string SharedPhoto(const std::string& fileName);
TestImage Crop(const TestImage& image, int x0, int y0, int width, int height);
// Bilinear resampling to width × height, for the large images of benchmarks.
TestImage Resize(const TestImage& source, int width, int height);

// The image as the host holds it: height × width × channels, column-major.
template <typename T>
std::vector<T> ColumnMajor(const TestImage& image) {
  std::vector<T> out(image.pixels.size());
  const std::size_t plane = static_cast<std::size_t>(image.width) * image.height;
  for (int c = 0; c < image.channels; ++c)
    for (int x = 0; x < image.width; ++x)
      for (int y = 0; y < image.height; ++y)
        out[c * plane + static_cast<std::size_t>(x) * image.height + y] =
            static_cast<T>(image.at(y, x, c));
  return out;
}

#endif
