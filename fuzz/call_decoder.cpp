#include "call_decoder.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

namespace spxfuzz {

const double kSpecialValues[32] = {
    0.0,          -0.0,           1.0,           -1.0,
    0.5,          -0.5,           1.5,           2.9,
    10.9,         99.9,           255.0,         256.0,
    NAN,          INFINITY,       -INFINITY,     1e300,
    -1e300,       DBL_MAX,        DBL_MIN,       4.9e-324,
    2147483647.0, 2147483648.0,   -2147483648.0, -2147483649.0,
    3e9,          -3e9,           9007199254740992.0, 1e-300,
    0.99,         7.0,            200.0,         4096.0};

namespace {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }

  void Bytes(void* out, std::size_t count) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = Byte();
  }

  // The next `count` bytes.
  std::vector<std::uint8_t> Take(std::size_t count) {
    std::vector<std::uint8_t> taken(count);
    Bytes(taken.data(), count);
    return taken;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

std::size_t DimensionFrom(std::uint8_t code) {
  if (code < kExtremeDimBase) return code & 0x3F;
  return static_cast<std::size_t>(kExtremeDims[code - kExtremeDimBase]);
}

// The value converted as MATLAB's class conversions do: saturating, NaN to 0.
template <typename T>
T Converted(double value) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<T>::max()))
      return value > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
    return static_cast<T>(value);
  } else {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(rounded);
  }
}

struct ArrayShape {
  std::vector<std::size_t> dims;
  std::size_t rows() const { return dims.empty() ? 1 : dims[0]; }
  std::size_t cols() const { return dims.size() < 2 ? 1 : dims[1]; }
};

// `count` elements cycling through a pattern of length byte + 1, each
// pattern element made from the stream by `next`.
template <typename T, typename Next>
void FillCycled(T* out, std::size_t count, ByteReader& in, Next next) {
  std::vector<T> pattern(in.Byte() + 1u);
  for (T& value : pattern) value = next();
  for (std::size_t i = 0; i < count; ++i) out[i] = pattern[i % pattern.size()];
}

template <typename T>
void FillTyped(T* out, std::size_t count, FillKind kind, const ArrayShape& shape, ByteReader& in) {
  switch (kind) {
    case FillKind::kZeros:
      break;
    case FillKind::kRaw:
      FillCycled(out, count, in, [&] {
        T value;
        in.Bytes(&value, sizeof value);
        return value;
      });
      break;
    case FillKind::kSpecial:
      FillCycled(out, count, in, [&] { return Converted<T>(kSpecialValues[in.Byte() % 32]); });
      break;
    case FillKind::kModulo: {
      const unsigned modulus = in.Byte() + 1u;
      FillCycled(out, count, in, [&] { return Converted<T>(in.Byte() % modulus); });
      break;
    }
    case FillKind::kRamp: {
      const double start = static_cast<std::int8_t>(in.Byte());
      const double step = static_cast<std::int8_t>(in.Byte());
      for (std::size_t i = 0; i < count; ++i)
        out[i] = Converted<T>(start + step * static_cast<double>(i));
      break;
    }
    case FillKind::kConstant: {
      const T value = Converted<T>(kSpecialValues[in.Byte() % 32]);
      for (std::size_t i = 0; i < count; ++i) out[i] = value;
      break;
    }
    case FillKind::kBlocks: {
      const std::size_t blockRows = in.Byte() % 16 + 1;
      const std::size_t blockCols = in.Byte() % 16 + 1;
      const std::size_t rows = shape.rows() == 0 ? 1 : shape.rows();
      const std::size_t cols = shape.cols() == 0 ? 1 : shape.cols();
      const std::size_t blocksPerRow = (cols + blockCols - 1) / blockCols;
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t r = i % rows;
        const std::size_t c = (i / rows) % cols;
        out[i] = Converted<T>(static_cast<double>((r / blockRows) * blocksPerRow + c / blockCols));
      }
      break;
    }
    case FillKind::kIntensities:
      FillCycled(out, count, in, [&] { return Converted<T>(in.Byte()); });
      break;
  }
}

// The bytes a fill of this kind reads, taken whole whatever the element
// count, so that the inputs after an empty or dataless array decode the same.
std::vector<std::uint8_t> FillBytes(FillKind kind, std::size_t elementSize, ByteReader& in) {
  std::vector<std::uint8_t> bytes;
  auto cycle = [&](std::size_t bytesPerElement) {
    const std::uint8_t length = in.Byte();
    bytes.push_back(length);
    const std::vector<std::uint8_t> pattern = in.Take((length + 1u) * bytesPerElement);
    bytes.insert(bytes.end(), pattern.begin(), pattern.end());
  };
  switch (kind) {
    case FillKind::kZeros: break;
    case FillKind::kRaw: cycle(elementSize); break;
    case FillKind::kSpecial:
    case FillKind::kIntensities: cycle(1); break;
    case FillKind::kModulo: bytes.push_back(in.Byte()); cycle(1); break;
    case FillKind::kRamp:
    case FillKind::kBlocks: bytes = in.Take(2); break;
    case FillKind::kConstant: bytes = in.Take(1); break;
  }
  return bytes;
}

void Fill(void* out, mxClassID classId, std::size_t count, FillKind kind, const ArrayShape& shape,
          ByteReader& in) {
  if (out == nullptr || count == 0) return;
  switch (classId) {
    case mxDOUBLE_CLASS: return FillTyped(static_cast<double*>(out), count, kind, shape, in);
    case mxSINGLE_CLASS: return FillTyped(static_cast<float*>(out), count, kind, shape, in);
    case mxINT8_CLASS: return FillTyped(static_cast<std::int8_t*>(out), count, kind, shape, in);
    case mxUINT8_CLASS: return FillTyped(static_cast<std::uint8_t*>(out), count, kind, shape, in);
    case mxINT16_CLASS: return FillTyped(static_cast<std::int16_t*>(out), count, kind, shape, in);
    case mxCHAR_CLASS:
    case mxUINT16_CLASS: return FillTyped(static_cast<std::uint16_t*>(out), count, kind, shape, in);
    case mxINT32_CLASS: return FillTyped(static_cast<std::int32_t*>(out), count, kind, shape, in);
    case mxUINT32_CLASS: return FillTyped(static_cast<std::uint32_t*>(out), count, kind, shape, in);
    case mxINT64_CLASS: return FillTyped(static_cast<std::int64_t*>(out), count, kind, shape, in);
    case mxUINT64_CLASS: return FillTyped(static_cast<std::uint64_t*>(out), count, kind, shape, in);
    case mxLOGICAL_CLASS: {
      auto* flags = static_cast<std::uint8_t*>(out);
      FillTyped(flags, count, kind, shape, in);
      for (std::size_t i = 0; i < count; ++i) flags[i] = flags[i] != 0;
      return;
    }
    default:
      // Cells and structs hold handles the plug-ins never follow: left null.
      return;
  }
}

ArrayShape DecodeShape(ShapeKind kind, const std::vector<FuzzInput>& earlier, ByteReader& in) {
  ArrayShape shape;
  auto earlierDims = [&]() {
    if (earlier.empty()) return std::vector<std::size_t>{1, 1};
    return mexhost::DimsOf(earlier[in.Byte() % earlier.size()].array.get());
  };
  switch (kind) {
    case ShapeKind::kScalar:
      shape.dims = {1, 1};
      break;
    case ShapeKind::kEmpty:
      shape.dims = {0, 0};
      break;
    case ShapeKind::kExplicit: {
      const std::size_t count = in.Byte() % (kMaxDims + 1);
      for (std::size_t k = 0; k < count; ++k) shape.dims.push_back(DimensionFrom(in.Byte()));
      break;
    }
    case ShapeKind::kSameAs:
      shape.dims = earlierDims();
      break;
    case ShapeKind::kPlaneOf:
    case ShapeKind::kPlaneOfPlus: {
      const std::vector<std::size_t> dims = earlierDims();
      shape.dims.assign(dims.begin(), dims.begin() + 2);
      if (kind == ShapeKind::kPlaneOfPlus) shape.dims.push_back(DimensionFrom(in.Byte()));
      break;
    }
    case ShapeKind::kRow:
      shape.dims = {1, DimensionFrom(in.Byte())};
      break;
    case ShapeKind::kImage:
      for (int k = 0; k < 3; ++k) shape.dims.push_back(DimensionFrom(in.Byte()));
      break;
  }
  return shape;
}

FuzzInput DecodeInput(const std::vector<FuzzInput>& earlier, ByteReader& in) {
  const std::uint8_t classByte = in.Byte();
  const mxClassID classId = classByte < kClassCount ? kClasses[classByte] : kCommonClasses[classByte % std::size(kCommonClasses)];
  const std::uint8_t flags = in.Byte();
  const auto shapeKind = static_cast<ShapeKind>(flags & 0x07);
  const auto fillKind = static_cast<FillKind>((flags >> 3) & 0x07);
  const bool complex = (flags & 0x80) != 0;
  const ArrayShape shape = DecodeShape(shapeKind, earlier, in);

  FuzzInput input;
  const std::size_t count = SaturatedCount(shape.dims);
  input.backedElements = count <= kMaxBackedElements ? count : kPartialBacking;
  input.array = mexhost::MakeUnbackedArray(classId, shape.dims, input.backedElements,
                                           complex ? mxCOMPLEX : mxREAL);
  const std::size_t elementSize = mexhost::ElementSize(classId);
  const std::vector<std::uint8_t> realBytes = FillBytes(fillKind, elementSize, in);
  ByteReader real(realBytes.data(), realBytes.size());
  // Through the host's own view of the data, which the plug-ins read.
  Fill(mxGetData(input.array.get()), classId, input.backedElements, fillKind, shape, real);
  if (complex) {
    const std::vector<std::uint8_t> imagBytes = FillBytes(fillKind, elementSize, in);
    ByteReader imag(imagBytes.data(), imagBytes.size());
    Fill(const_cast<void*>(mexhost::ImagDataOf(input.array.get())), classId,
         input.backedElements, fillKind, shape, imag);
  }
  return input;
}

}  // namespace

std::vector<const mxArray*> FuzzCall::Handles() const {
  std::vector<const mxArray*> handles;
  handles.reserve(inputs.size());
  for (const FuzzInput& input : inputs) handles.push_back(input.array.get());
  return handles;
}

FuzzCall DecodeCall(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  FuzzCall call;
  call.nlhs = in.Byte() % (kMaxOutputs + 1);
  const int nrhs = in.Byte() % (kMaxInputs + 1);
  const std::uint8_t limit = in.Byte();
  if (limit >= kFailAfterBase) call.limit.failAfter = limit - kFailAfterBase;
  call.limit.maxBlockBytes = kMaxBlockBytes;
  call.inputs.reserve(static_cast<std::size_t>(nrhs));
  for (int i = 0; i < nrhs; ++i) call.inputs.push_back(DecodeInput(call.inputs, in));
  return call;
}

std::vector<std::int32_t> Dims700(const mxArray* array) {
  const int count = mxGetNumberOfDimensions_700(array);
  const int* dims = mxGetDimensions_700(array);
  return std::vector<std::int32_t>(dims, dims + count);
}

std::size_t SaturatedCount(const std::vector<std::size_t>& dims) {
  std::size_t count = 1;
  for (std::size_t d : dims) {
    if (d == 0) return 0;
    count = count > std::numeric_limits<std::size_t>::max() / d ? std::numeric_limits<std::size_t>::max()
                                                                : count * d;
  }
  return count;
}

std::int64_t Count700(const std::vector<std::int32_t>& dims) {
  std::int64_t count = 1;
  for (std::int32_t d : dims)
    if (d < 0) return -1;
  for (std::int32_t d : dims) {
    if (d == 0) return 0;
    count = count > std::numeric_limits<std::int64_t>::max() / d ? std::numeric_limits<std::int64_t>::max()
                                                                 : count * d;
  }
  return count;
}

}  // namespace spxfuzz
