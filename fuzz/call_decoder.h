// Turns a fuzzer's bytes into one plug-in call: the number of outputs, up to
// six input arrays of any class, shape and content, and an allocation limit.
//
// Byte layout, read front to back; a missing byte reads as 0, so every byte
// string is a call:
//   nlhs % 4, nrhs % 7, limit (>= kFailAfterBase: failAfter = byte - base)
//   then per input:
//     class: below kClassCount an index into kClasses, above it one of
//       kCommonClasses (byte % their count), the classes the plug-ins take
//     flags: bits 0-2 ShapeKind, bits 3-5 FillKind, bit 7 complex
//     shape bytes (see ShapeKind), then fill bytes (see FillKind)
//   A dimension byte below kExtremeDimBase is a size 0..63 (its low 6 bits);
//   from kExtremeDimBase up it picks kExtremeDims[byte - base].
#ifndef SPX_FUZZ_CALL_DECODER_H
#define SPX_FUZZ_CALL_DECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mexhost.h"

namespace spxfuzz {

inline constexpr int kMaxInputs = 6;
inline constexpr int kMaxOutputs = 3;
inline constexpr std::uint8_t kFailAfterBase = 0xC0;
inline constexpr std::uint8_t kExtremeDimBase = 0xE0;
inline constexpr std::size_t kMaxDims = 5;

// Storage behind one input: all of it up to kMaxBackedElements; beyond, the
// shape exists only in the dimension list and kPartialBacking elements back
// its start (enough for what a 32-bit view of the dimensions may read).
inline constexpr std::size_t kMaxBackedElements = std::size_t{1} << 17;
inline constexpr std::size_t kPartialBacking = std::size_t{1} << 14;

// Every single allocation of a call beyond this fails, so that a legal but
// huge request ends as an out-of-memory error instead of exhausting the machine.
inline constexpr std::size_t kMaxBlockBytes = std::size_t{32} << 20;

inline constexpr mxClassID kClasses[] = {
    mxDOUBLE_CLASS, mxUINT8_CLASS,  mxINT32_CLASS,  mxSINGLE_CLASS, mxLOGICAL_CLASS,
    mxCHAR_CLASS,   mxINT8_CLASS,   mxINT16_CLASS,  mxUINT16_CLASS, mxUINT32_CLASS,
    mxINT64_CLASS,  mxUINT64_CLASS, mxCELL_CLASS,   mxSTRUCT_CLASS, mxVOID_CLASS,
    mxUNKNOWN_CLASS};
inline constexpr std::size_t kClassCount = sizeof kClasses / sizeof kClasses[0];
inline constexpr mxClassID kCommonClasses[] = {mxDOUBLE_CLASS, mxUINT8_CLASS, mxINT32_CLASS};

// Sizes around the limits of 16-, 31-, 32- and 64-bit arithmetic.
inline constexpr std::uint64_t kExtremeDims[32] = {
    64,           100,          255,          256,          1000,         32768,
    46340,        46341,        65535,        65536,        65537,        131072,
    0x7fffffffu,  0x80000000u,  0x80000001u,  0xffffffffu,  0x100000000u, 0x100000001u,
    0x100000002u, 0x100000003u, 0x100000040u, 0xc0000000u,  0x200000000u, 0x10000000000u,
    0x10000000005u, 0x1000000000000u, 0x4000000000000000u, 0x8000000000000000u,
    0x8000000000000001u, 0xfffffffffffffffeu, 0xffffffffffffffffu, 0x100010000u};

// Values for arguments read as numbers: NaN, infinities, the edges of the
// int32 range, fractions to truncate, denormals.
extern const double kSpecialValues[32];

enum class ShapeKind : std::uint8_t {
  kScalar = 0,      // 1 x 1
  kEmpty = 1,       // 0 x 0
  kExplicit = 2,    // count byte (% (kMaxDims + 1)), then that many dimension bytes
  kSameAs = 3,      // input byte % i: that earlier input's dimensions
  kPlaneOf = 4,     // input byte % i: its first two dimensions
  kRow = 5,         // 1 x n, one dimension byte
  kImage = 6,       // rows x cols x channels, three dimension bytes
  kPlaneOfPlus = 7  // input byte % i: its first two dimensions, then one dimension byte
};

// The kinds marked "cycled" read a length byte n, then a pattern of n + 1
// elements that repeats over the array, so that the bytes an input takes do
// not grow with its size; they are read even when the array has no elements.
enum class FillKind : std::uint8_t {
  kZeros = 0,
  kRaw = 1,          // cycled: each element's bytes themselves
  kSpecial = 2,      // cycled: one byte per element, kSpecialValues[byte % 32]
  kModulo = 3,       // modulus byte m, then cycled: one byte per element, byte % (m + 1)
  kRamp = 4,         // start byte (signed), step byte (signed)
  kConstant = 5,     // one byte: every element kSpecialValues[byte % 32]
  kBlocks = 6,       // block height, block width bytes: rectangular regions numbered
                     // row by row, as a label map of the first two dimensions
  kIntensities = 7   // cycled: one byte per element, its value 0..255
};

struct FuzzInput {
  mexhost::ArrayPtr array;
  std::size_t backedElements = 0;
};

struct FuzzCall {
  int nlhs = 0;
  std::vector<FuzzInput> inputs;
  mexhost::AllocationLimit limit;

  std::vector<const mxArray*> Handles() const;
};

FuzzCall DecodeCall(const std::uint8_t* data, std::size_t size);

// The dimensions as a plug-in of the 32-bit interface sees them.
std::vector<std::int32_t> Dims700(const mxArray* array);

// Product of the dimensions, saturated at SIZE_MAX.
std::size_t SaturatedCount(const std::vector<std::size_t>& dims);

// Product of a 32-bit view; -1 when a dimension is negative, saturated at INT64_MAX.
std::int64_t Count700(const std::vector<std::int32_t>& dims);

}  // namespace spxfuzz

#endif
