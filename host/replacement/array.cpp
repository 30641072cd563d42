// libmx: arrays as the host holds them, and the array operations.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "array_store.h"
#include "mex_class_names.h"
#include "call_context.h"
#include "mexhost.h"

namespace mexhost {
namespace detail {
namespace {

std::vector<std::size_t> NormalizeDims(const std::vector<std::size_t>& dims) {
  std::vector<std::size_t> out(dims);
  while (out.size() > 2 && out.back() == 1) out.pop_back();
  while (out.size() < 2) out.push_back(1);
  return out;
}

std::size_t SaturatedProduct(const std::vector<std::size_t>& dims) {
  std::size_t product = 1;
  for (std::size_t d : dims) {
    if (d == 0) return 0;
    if (product > std::numeric_limits<std::size_t>::max() / d)
      product = std::numeric_limits<std::size_t>::max();
    else
      product *= d;
  }
  return product;
}

bool IsNumericClass(mxClassID classId) {
  return classId >= mxDOUBLE_CLASS && classId <= mxUINT64_CLASS;
}

// Arrays a plug-in makes belong to its call until they are handed back.  The
// array's bytes count against the call's allocation limit; what the host
// needs besides them does not.
mxArray* NewCallArray(mxClassID classId, std::size_t rows, std::size_t cols, bool complex,
                      const char* operation) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  const std::size_t count = cols != 0 && rows > kMax / cols ? kMax : rows * cols;
  const std::size_t perElement = ElementSize(classId) * (complex ? 2 : 1);
  const std::size_t bytes = perElement != 0 && count > kMax / perElement ? kMax : count * perElement;
  const bool granted = ConsumeAllocation(bytes);
  HostScope scope;
  if (!granted) EndCall(kOutOfMemoryId, std::string(operation) + ": out of memory");
  mxArray* array = NewArray(classId, {rows, cols}, count, complex);
  if (array == nullptr) EndCall(kOutOfMemoryId, std::string(operation) + ": out of memory");
  if (CallContext* call = CurrentCall()) {
    try {
      call->created.push_back(array);
    } catch (const std::bad_alloc&) {
      DestroyArray(array);
      EndCall(kOutOfMemoryId, std::string(operation) + ": out of memory");
    }
  }
  return array;
}

}  // namespace

mxArray* NewArray(mxClassID classId, const std::vector<std::size_t>& dims,
                  std::size_t backedElements, bool complex) {
  mxArray* array = new (std::nothrow) mxArray;
  if (array == nullptr) return nullptr;
  try {
    array->classId = classId;
    array->complex = complex;
    array->dims = NormalizeDims(dims);
    array->dims700.reserve(array->dims.size());
    for (std::size_t d : array->dims) array->dims700.push_back(static_cast<int>(d));
  } catch (const std::bad_alloc&) {
    delete array;
    return nullptr;
  }
  array->elementCount = SaturatedProduct(array->dims);
  const std::size_t size = ElementSize(classId);
  if (backedElements > 0 && size > 0) {
    array->real = std::calloc(backedElements, size);
    if (complex) array->imag = std::calloc(backedElements, size);
    if (array->real == nullptr || (complex && array->imag == nullptr)) {
      DestroyArray(array);
      return nullptr;
    }
    array->backedElements = backedElements;
  }
  return array;
}

mxArray* CopyArray(const mxArray* source) {
  mxArray* copy = NewArray(source->classId, source->dims, source->backedElements, source->complex);
  if (copy == nullptr) return nullptr;
  const std::size_t bytes = source->backedElements * ElementSize(source->classId);
  if (bytes > 0) {
    std::memcpy(copy->real, source->real, bytes);
    if (source->complex) std::memcpy(copy->imag, source->imag, bytes);
  }
  return copy;
}

void DestroyArray(mxArray* array) noexcept {
  if (array == nullptr) return;
  std::free(array->real);
  std::free(array->imag);
  delete array;
}

}  // namespace detail

void ArrayDeleter::operator()(mxArray* array) const noexcept { detail::DestroyArray(array); }

std::size_t ElementSize(mxClassID classId) {
  switch (classId) {
    case mxLOGICAL_CLASS:
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
      return 1;
    case mxCHAR_CLASS:
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
      return 2;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    case mxCELL_CLASS:
    case mxSTRUCT_CLASS:
      return sizeof(void*);
    default:
      return 0;
  }
}

const char* ClassName(mxClassID classId) { return MexClassName(classId); }

ArrayPtr MakeArray(mxClassID classId, const std::vector<std::size_t>& dims,
                   mxComplexity complexity) {
  const std::size_t count = detail::SaturatedProduct(detail::NormalizeDims(dims));
  return MakeUnbackedArray(classId, dims, count, complexity);
}

ArrayPtr MakeUnbackedArray(mxClassID classId, const std::vector<std::size_t>& dims,
                           std::size_t backedElements, mxComplexity complexity) {
  mxArray* array = detail::NewArray(classId, dims, backedElements, complexity == mxCOMPLEX);
  if (array == nullptr) throw std::bad_alloc();
  return ArrayPtr(array);
}

template <typename T>
ArrayPtr MakeArray(const std::vector<std::size_t>& dims, const std::vector<T>& columnMajor,
                   const std::vector<T>* imaginary) {
  ArrayPtr array = MakeArray(ClassOf<T>::value, dims, imaginary ? mxCOMPLEX : mxREAL);
  if (columnMajor.size() != array->elementCount ||
      (imaginary != nullptr && imaginary->size() != array->elementCount))
    throw std::invalid_argument("MakeArray: " + std::to_string(columnMajor.size()) +
                                " values for an array of " +
                                std::to_string(array->elementCount) + " elements");
  if (!columnMajor.empty()) {
    std::memcpy(array->real, columnMajor.data(), columnMajor.size() * sizeof(T));
    if (imaginary != nullptr)
      std::memcpy(array->imag, imaginary->data(), imaginary->size() * sizeof(T));
  }
  return array;
}

ArrayPtr MakeScalar(double value) { return MakeArray<double>({1, 1}, {value}); }

ArrayPtr MakeEmpty() { return MakeArray(mxDOUBLE_CLASS, {0, 0}); }

mxClassID ClassIdOf(const mxArray* array) { return array->classId; }
bool IsComplex(const mxArray* array) { return array->complex; }
std::vector<std::size_t> DimsOf(const mxArray* array) { return array->dims; }
std::size_t ElementCountOf(const mxArray* array) { return array->elementCount; }
const void* RealDataOf(const mxArray* array) { return array->real; }
const void* ImagDataOf(const mxArray* array) { return array->imag; }

template <typename T>
std::vector<T> ValuesOf(const mxArray* array) {
  if (array->classId != ClassOf<T>::value)
    throw std::invalid_argument(std::string("ValuesOf: the array is ") +
                                ClassName(array->classId) + ", not " +
                                ClassName(ClassOf<T>::value));
  const T* data = static_cast<const T*>(array->real);
  return std::vector<T>(data, data + array->backedElements);
}

#define MEXHOST_INSTANTIATE(T)                                                          \
  template ArrayPtr MakeArray<T>(const std::vector<std::size_t>&, const std::vector<T>&, \
                                 const std::vector<T>*);                                \
  template std::vector<T> ValuesOf<T>(const mxArray*);
MEXHOST_INSTANTIATE(double)
MEXHOST_INSTANTIATE(float)
MEXHOST_INSTANTIATE(std::int8_t)
MEXHOST_INSTANTIATE(std::uint8_t)
MEXHOST_INSTANTIATE(std::int16_t)
MEXHOST_INSTANTIATE(std::uint16_t)
MEXHOST_INSTANTIATE(std::int32_t)
MEXHOST_INSTANTIATE(std::uint32_t)
MEXHOST_INSTANTIATE(std::int64_t)
MEXHOST_INSTANTIATE(std::uint64_t)
#undef MEXHOST_INSTANTIATE

}  // namespace mexhost

using mexhost::detail::NewCallArray;

extern "C" {

bool mxIsDouble(const mxArray* array) { return array->classId == mxDOUBLE_CLASS; }

mxClassID mxGetClassID(const mxArray* array) { return array->classId; }

// Like the host's separate-complex interface, the real data of any class.
double* mxGetPr(const mxArray* array) { return static_cast<double*>(array->real); }

void* mxGetData(const mxArray* array) { return array->real; }

double mxGetScalar(const mxArray* array) {
  if (array->real == nullptr || array->backedElements == 0) return 0.0;
  const void* p = array->real;
  switch (array->classId) {
    case mxDOUBLE_CLASS: return *static_cast<const double*>(p);
    case mxSINGLE_CLASS: return *static_cast<const float*>(p);
    case mxLOGICAL_CLASS:
    case mxUINT8_CLASS: return *static_cast<const std::uint8_t*>(p);
    case mxINT8_CLASS: return *static_cast<const std::int8_t*>(p);
    case mxCHAR_CLASS:
    case mxUINT16_CLASS: return *static_cast<const std::uint16_t*>(p);
    case mxINT16_CLASS: return *static_cast<const std::int16_t*>(p);
    case mxINT32_CLASS: return *static_cast<const std::int32_t*>(p);
    case mxUINT32_CLASS: return *static_cast<const std::uint32_t*>(p);
    case mxINT64_CLASS: return static_cast<double>(*static_cast<const std::int64_t*>(p));
    case mxUINT64_CLASS: return static_cast<double>(*static_cast<const std::uint64_t*>(p));
    default: return 0.0;
  }
}

int mxGetNumberOfDimensions_700(const mxArray* array) {
  return static_cast<int>(array->dims.size());
}

const int* mxGetDimensions_700(const mxArray* array) { return array->dims700.data(); }

size_t mxGetNumberOfDimensions_730(const mxArray* array) { return array->dims.size(); }

const size_t* mxGetDimensions_730(const mxArray* array) { return array->dims.data(); }

mxArray* mxCreateDoubleMatrix_700(int rows, int cols, mxComplexity complexity) {
  if (rows < 0 || cols < 0) {
    mexhost::detail::HostScope scope;
    mexhost::detail::EndCall("mexhost:badDimension",
                             "mxCreateDoubleMatrix: negative dimension " +
                                 std::to_string(rows < 0 ? rows : cols));
  }
  return NewCallArray(mxDOUBLE_CLASS, static_cast<std::size_t>(rows),
                      static_cast<std::size_t>(cols), complexity == mxCOMPLEX,
                      "mxCreateDoubleMatrix");
}

mxArray* mxCreateNumericMatrix_730(size_t rows, size_t cols, mxClassID classId,
                                   mxComplexity complexity) {
  if (!mexhost::detail::IsNumericClass(classId)) {
    mexhost::detail::HostScope scope;
    mexhost::detail::EndCall("mexhost:badClass",
                             std::string("mxCreateNumericMatrix: not a numeric class: ") +
                                 mexhost::ClassName(classId));
  }
  return NewCallArray(classId, rows, cols, complexity == mxCOMPLEX, "mxCreateNumericMatrix");
}

}  // extern "C"
