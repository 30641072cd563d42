#include "test_images.h"

#include <algorithm>
#include <stdexcept>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

TestImage LoadTestImage(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 0);
  if (data == nullptr)
    throw std::runtime_error("cannot decode " + path + ": " + stbi_failure_reason());
  TestImage image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign(data, data + static_cast<std::size_t>(width) * height * channels);
  stbi_image_free(data);
  return image;
}

std::string SharedPhoto(const std::string& fileName) {
  return std::string(SPX_SAMPLE_DIR) + "/" + fileName;
}

TestImage Crop(const TestImage& image, int x0, int y0, int width, int height) {
  if (x0 < 0 || y0 < 0 || x0 + width > image.width || y0 + height > image.height)
    throw std::invalid_argument("crop window outside the image");
  TestImage out;
  out.width = width;
  out.height = height;
  out.channels = image.channels;
  out.pixels.reserve(static_cast<std::size_t>(width) * height * image.channels);
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x)
      for (int c = 0; c < image.channels; ++c) out.pixels.push_back(image.at(y, x, c));
  return out;
}

TestImage Resize(const TestImage& source, int width, int height) {
  TestImage out;
  out.width = width;
  out.height = height;
  out.channels = source.channels;
  out.pixels.resize(static_cast<std::size_t>(width) * height * source.channels);
  for (int y = 0; y < height; ++y) {
    const double sy = std::min((y + 0.5) * source.height / height - 0.5, source.height - 1.0);
    const int y0 = std::max(0, static_cast<int>(sy));
    const int y1 = std::min(y0 + 1, source.height - 1);
    const double fy = std::max(0.0, sy - y0);
    for (int x = 0; x < width; ++x) {
      const double sx = std::min((x + 0.5) * source.width / width - 0.5, source.width - 1.0);
      const int x0 = std::max(0, static_cast<int>(sx));
      const int x1 = std::min(x0 + 1, source.width - 1);
      const double fx = std::max(0.0, sx - x0);
      for (int c = 0; c < source.channels; ++c) {
        const double top = source.at(y0, x0, c) * (1 - fx) + source.at(y0, x1, c) * fx;
        const double bottom = source.at(y1, x0, c) * (1 - fx) + source.at(y1, x1, c) * fx;
        out.pixels[(static_cast<std::size_t>(y) * width + x) * source.channels + c] =
            static_cast<std::uint8_t>(top * (1 - fy) + bottom * fy + 0.5);
      }
    }
  }
  return out;
}
