// A numpy array as the calls below read it: a base address, a shape and byte
// strides of any sign, and the element type, so that C order, Fortran order,
// slices, reversed and broadcast views all reach the cores without a copy of
// their own.  Free of the binding library, like the cores.
#ifndef SPX_PYTHON_ARRAY_VIEW_H
#define SPX_PYTHON_ARRAY_VIEW_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace spx_python {

enum class ElementType { kBool, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32, kInt64, kUInt64,
                         kFloat32, kFloat64 };

template <std::size_t N>
struct ArrayView {
  const char* data = nullptr;
  std::size_t shape[N] = {};
  std::ptrdiff_t strides[N] = {};  // bytes
  ElementType type = ElementType::kFloat64;

  std::size_t ElementCount() const {
    std::size_t count = 1;
    for (std::size_t d : shape) count *= d;
    return count;
  }
};

// The element at `at`, which need not be aligned for T.
template <typename T>
T LoadElement(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A numpy bool is one byte; any byte but 0 is true, as numpy reads it.
template <>
inline bool LoadElement<bool>(const char* at) {
  return *reinterpret_cast<const unsigned char*>(at) != 0;
}

// Calls visit(T()) with the C++ type of `type`.
template <typename Visit>
decltype(auto) VisitElementType(ElementType type, Visit&& visit) {
  switch (type) {
    case ElementType::kBool: return visit(bool());
    case ElementType::kInt8: return visit(std::int8_t());
    case ElementType::kUInt8: return visit(std::uint8_t());
    case ElementType::kInt16: return visit(std::int16_t());
    case ElementType::kUInt16: return visit(std::uint16_t());
    case ElementType::kInt32: return visit(std::int32_t());
    case ElementType::kUInt32: return visit(std::uint32_t());
    case ElementType::kInt64: return visit(std::int64_t());
    case ElementType::kUInt64: return visit(std::uint64_t());
    case ElementType::kFloat32: return visit(float());
    case ElementType::kFloat64: break;
  }
  return visit(double());
}

}  // namespace spx_python

#endif
