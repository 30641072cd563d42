#include "test_images.h"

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
