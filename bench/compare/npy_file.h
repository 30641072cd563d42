// Arrays exchanged with the Python side of the comparison as NumPy .npy
// files: C-order (row-major), little-endian uint8 or float64 images
// (H x W x C), int32 label maps and float64 distance maps (H x W).
#ifndef SPX_COMPARE_NPY_FILE_H
#define SPX_COMPARE_NPY_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NpyArray {
  std::string dtype;  // "|u1", "<i4" or "<f8"
  std::vector<std::size_t> shape;
  std::vector<char> bytes;

  std::size_t ElementCount() const;
};

// Throws std::runtime_error naming the file and what was wrong with it.
NpyArray ReadNpy(const std::string& path);
void WriteNpyInt32(const std::string& path, const std::vector<std::size_t>& shape,
                   const std::vector<std::int32_t>& values);
void WriteNpyFloat64(const std::string& path, const std::vector<std::size_t>& shape,
                     const std::vector<double>& values);

#endif
