#include "npy_file.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

const char kMagic[] = "\x93NUMPY";

std::string FieldOf(const std::string& header, const std::string& key) {
  const std::size_t at = header.find("'" + key + "'");
  if (at == std::string::npos) return {};
  const std::size_t colon = header.find(':', at);
  std::size_t start = header.find_first_not_of(' ', colon + 1);
  if (header[start] == '(') {
    const std::size_t end = header.find(')', start);
    return header.substr(start + 1, end - start - 1);
  }
  const std::size_t end = header.find_first_of(",}", start);
  std::string value = header.substr(start, end - start);
  if (!value.empty() && value.front() == '\'') value = value.substr(1, value.size() - 2);
  return value;
}

std::vector<std::size_t> ShapeOf(const std::string& text) {
  std::vector<std::size_t> shape;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t digit = text.find_first_of("0123456789", pos);
    if (digit == std::string::npos) break;
    std::size_t end = text.find_first_not_of("0123456789", digit);
    if (end == std::string::npos) end = text.size();
    shape.push_back(std::stoull(text.substr(digit, end - digit)));
    pos = end;
  }
  return shape;
}

std::size_t ElementSizeOf(const std::string& dtype) {
  if (dtype == "|u1") return 1;
  if (dtype == "<i4") return 4;
  if (dtype == "<f8") return 8;
  return 0;
}

}  // namespace

std::size_t NpyArray::ElementCount() const {
  std::size_t count = 1;
  for (std::size_t d : shape) count *= d;
  return count;
}

NpyArray ReadNpy(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  char magic[8];
  in.read(magic, 8);
  if (!in || std::memcmp(magic, kMagic, 6) != 0) throw std::runtime_error(path + ": not a .npy file");
  std::size_t headerLength = 0;
  if (magic[6] == 1) {
    unsigned char length[2];
    in.read(reinterpret_cast<char*>(length), 2);
    headerLength = length[0] | (static_cast<std::size_t>(length[1]) << 8);
  } else {
    unsigned char length[4];
    in.read(reinterpret_cast<char*>(length), 4);
    headerLength = length[0] | (static_cast<std::size_t>(length[1]) << 8) |
                   (static_cast<std::size_t>(length[2]) << 16) |
                   (static_cast<std::size_t>(length[3]) << 24);
  }
  std::string header(headerLength, '\0');
  in.read(&header[0], static_cast<std::streamsize>(headerLength));
  NpyArray array;
  array.dtype = FieldOf(header, "descr");
  if (FieldOf(header, "fortran_order") != "False")
    throw std::runtime_error(path + ": expected a C-order array");
  const std::size_t elementSize = ElementSizeOf(array.dtype);
  if (elementSize == 0)
    throw std::runtime_error(path + ": dtype " + array.dtype + " is not |u1, <i4 or <f8");
  array.shape = ShapeOf(FieldOf(header, "shape"));
  array.bytes.resize(array.ElementCount() * elementSize);
  in.read(array.bytes.data(), static_cast<std::streamsize>(array.bytes.size()));
  if (!in) throw std::runtime_error(path + ": data shorter than its shape says");
  return array;
}

namespace {

void WriteNpy(const std::string& path, const char* descr, const std::vector<std::size_t>& shape,
              const void* data, std::size_t byteCount) {
  std::string dims;
  for (std::size_t d : shape) dims += std::to_string(d) + ", ";
  if (shape.size() > 1) dims.erase(dims.size() - 2);
  std::string header =
      std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" + dims + "), }";
  // Version 1.0: magic, 2 version bytes, 2 length bytes, header padded to 64.
  const std::size_t unpadded = 10 + header.size() + 1;
  header.append((64 - unpadded % 64) % 64, ' ');
  header.push_back('\n');
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error(path + ": cannot write");
  out.write(kMagic, 6);
  const char version[2] = {1, 0};
  out.write(version, 2);
  const unsigned char length[2] = {static_cast<unsigned char>(header.size() & 0xFF),
                                   static_cast<unsigned char>(header.size() >> 8)};
  out.write(reinterpret_cast<const char*>(length), 2);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(byteCount));
  if (!out) throw std::runtime_error(path + ": write failed");
}

}  // namespace

void WriteNpyInt32(const std::string& path, const std::vector<std::size_t>& shape,
                   const std::vector<std::int32_t>& values) {
  WriteNpy(path, "<i4", shape, values.data(), values.size() * sizeof(std::int32_t));
}

void WriteNpyFloat64(const std::string& path, const std::vector<std::size_t>& shape,
                     const std::vector<double>& values) {
  WriteNpy(path, "<f8", shape, values.data(), values.size() * sizeof(double));
}
