// Writes the seed corpus: a few calls per plug-in in the decoder's byte
// layout, legal ones that reach the algorithms and hostile ones next to the
// limits.  Usage: spx_fuzz_seeds <corpus-dir>; files go to <dir>/<plug-in>/.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "call_decoder.h"

namespace {

using spxfuzz::FillKind;
using spxfuzz::ShapeKind;
using Bytes = std::vector<std::uint8_t>;

std::uint8_t ClassIndex(mxClassID classId) {
  for (std::size_t i = 0; i < spxfuzz::kClassCount; ++i)
    if (spxfuzz::kClasses[i] == classId) return static_cast<std::uint8_t>(i);
  std::fprintf(stderr, "class %d has no index\n", classId);
  std::exit(2);
}

std::uint8_t SpecialIndex(double value) {
  for (std::uint8_t i = 0; i < 32; ++i) {
    const double special = spxfuzz::kSpecialValues[i];
    if ((std::isnan(value) && std::isnan(special)) ||
        (special == value && std::signbit(special) == std::signbit(value)))
      return i;
  }
  std::fprintf(stderr, "%g is not a special value\n", value);
  std::exit(2);
}

// A dimension byte: sizes below 64 stand for themselves.
std::uint8_t Dim(std::uint64_t size) {
  if (size < 64) return static_cast<std::uint8_t>(size);
  for (std::uint8_t i = 0; i < 32; ++i)
    if (spxfuzz::kExtremeDims[i] == size) return static_cast<std::uint8_t>(spxfuzz::kExtremeDimBase + i);
  std::fprintf(stderr, "dimension %llu has no code\n", static_cast<unsigned long long>(size));
  std::exit(2);
}

class CallBytes {
 public:
  CallBytes(int nlhs, int nrhs, int failAfter = -1)
      : bytes_{static_cast<std::uint8_t>(nlhs), static_cast<std::uint8_t>(nrhs),
               static_cast<std::uint8_t>(failAfter < 0 ? 0 : spxfuzz::kFailAfterBase + failAfter)} {}

  CallBytes& Input(mxClassID classId, ShapeKind shape, Bytes shapeBytes, FillKind fill,
                   Bytes fillBytes, bool complex = false) {
    bytes_.push_back(ClassIndex(classId));
    bytes_.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(shape) |
                                               (static_cast<unsigned>(fill) << 3) |
                                               (complex ? 0x80u : 0u)));
    bytes_.insert(bytes_.end(), shapeBytes.begin(), shapeBytes.end());
    bytes_.insert(bytes_.end(), fillBytes.begin(), fillBytes.end());
    return *this;
  }

  CallBytes& Scalar(double value, mxClassID classId = mxDOUBLE_CLASS) {
    return Input(classId, ShapeKind::kScalar, {}, FillKind::kConstant, {SpecialIndex(value)});
  }

  CallBytes& Empty() { return Input(mxDOUBLE_CLASS, ShapeKind::kEmpty, {}, FillKind::kZeros, {}); }

  // rows x cols x channels of pixel values from a fixed pattern.
  CallBytes& Image(mxClassID classId, std::uint64_t rows, std::uint64_t cols,
                   std::uint64_t channels, bool complex = false) {
    Bytes pixels{96};
    for (int i = 0; i < 97; ++i) pixels.push_back(static_cast<std::uint8_t>((i * 53 + i / 7 * 31) & 0xFF));
    if (complex) pixels.insert(pixels.end(), pixels.begin(), pixels.end());
    return Input(classId, ShapeKind::kImage, {Dim(rows), Dim(cols), Dim(channels)},
                 FillKind::kIntensities, pixels, complex);
  }

  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

void Write(const std::string& dir, const std::string& plugin,
           const std::vector<std::pair<std::string, CallBytes>>& seeds) {
  const std::string folder = dir + "/" + plugin;
  ::mkdir(dir.c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  for (const auto& [name, call] : seeds) {
    const Bytes bytes = call.bytes();
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
      std::exit(1);
    }
  }
}

void WriteKorval(const std::string& dir) {
  Write(dir, "korval",
        {{"two-arguments", CallBytes(1, 2).Image(mxDOUBLE_CLASS, 6, 5, 3).Scalar(7)},
         {"five-arguments", CallBytes(1, 5)
                                .Image(mxDOUBLE_CLASS, 8, 8, 2)
                                .Scalar(10.9)
                                .Scalar(0.5)
                                .Scalar(1.5)
                                .Scalar(1.5)},
         {"four-conn-complex", CallBytes(0, 5)
                                   .Image(mxDOUBLE_CLASS, 4, 9, 2, true)
                                   .Scalar(2.9)
                                   .Scalar(-0.5)
                                   .Scalar(0.99)
                                   .Scalar(0)},
         {"nan-lambda", CallBytes(1, 4).Image(mxDOUBLE_CLASS, 3, 3, 3).Scalar(2.9).Scalar(NAN).Scalar(0.5)},
         {"empty-count", CallBytes(1, 2).Image(mxDOUBLE_CLASS, 3, 3, 1).Empty()},
         {"beyond-32-bits", CallBytes(1, 2).Image(mxDOUBLE_CLASS, 0x100000003u, 4, 2).Scalar(7)},
         {"empty-at-the-int32-limit",
          CallBytes(1, 2).Image(mxDOUBLE_CLASS, 0x7fffffffu, 0x7fffffffu, 0).Scalar(1)},
         // No pixels, one side at the limit: as cheap as any empty image.
         {"rows-at-the-int32-limit", CallBytes(1, 2).Image(mxDOUBLE_CLASS, 0x7fffffffu, 0, 3).Scalar(1)},
         {"columns-at-the-int32-limit",
          CallBytes(1, 2).Image(mxDOUBLE_CLASS, 0, 0x7fffffffu, 3).Scalar(-1)},
         {"too-many-edges", CallBytes(1, 2).Image(mxDOUBLE_CLASS, 65536, 65536, 2).Scalar(1)},
         {"three-arguments", CallBytes(1, 3).Image(mxDOUBLE_CLASS, 2, 2, 1).Scalar(1).Scalar(1)},
         {"out-of-memory", CallBytes(1, 2, 3).Image(mxDOUBLE_CLASS, 7, 6, 3).Scalar(2.9)},
         {"nan-pixels", CallBytes(1, 2)
                            .Input(mxDOUBLE_CLASS, ShapeKind::kImage, {5, 4, 2}, FillKind::kSpecial,
                                   {5, 2, 12, 13, 0, 14, 3})
                            .Scalar(1)},
         {"zero-sigma", CallBytes(1, 5)
                            .Image(mxDOUBLE_CLASS, 6, 6, 3)
                            .Scalar(-1)
                            .Scalar(1e300)
                            .Scalar(0)
                            .Scalar(-2147483648.0)}});
}

void WritePimbrel(const std::string& dir) {
  Write(dir, "pimbrel",
        {{"colour", CallBytes(2, 3).Image(mxUINT8_CLASS, 12, 10, 3).Scalar(7).Scalar(10.9)},
         {"grey", CallBytes(2, 3)
                      .Input(mxUINT8_CLASS, ShapeKind::kExplicit, {2, Dim(20), Dim(30)},
                             FillKind::kRamp, {0, 9})
                      .Scalar(10.9)
                      .Scalar(0.5)},
         {"nan-count", CallBytes(2, 3).Image(mxUINT8_CLASS, 9, 9, 1).Scalar(NAN).Scalar(INFINITY)},
         {"many-seeds", CallBytes(2, 3).Image(mxUINT8_CLASS, 5, 7, 2).Scalar(4096).Scalar(-1)},
         {"wide", CallBytes(2, 3)
                      .Input(mxUINT8_CLASS, ShapeKind::kRow, {Dim(65537)}, FillKind::kZeros, {})
                      .Scalar(7)
                      .Scalar(1)},
         {"beyond-32-bits", CallBytes(2, 3).Image(mxUINT8_CLASS, 65536, 65536, 3).Scalar(7).Scalar(1)},
         {"rows-at-the-side-limit", CallBytes(2, 3).Image(mxUINT8_CLASS, 65536, 0, 3).Scalar(7).Scalar(1)},
         {"columns-at-the-side-limit",
          CallBytes(2, 3).Image(mxUINT8_CLASS, 0, 65536, 3).Scalar(7).Scalar(1)},
         {"one-output", CallBytes(1, 3).Image(mxUINT8_CLASS, 4, 4, 1).Scalar(1).Scalar(1)},
         {"int32-image", CallBytes(2, 3).Image(mxINT32_CLASS, 6, 6, 1).Scalar(2.9).Scalar(1)},
         {"out-of-memory", CallBytes(2, 3, 2).Image(mxUINT8_CLASS, 8, 8, 3).Scalar(7).Scalar(10.9)}});
}

void WriteFennick(const std::string& dir) {
  Write(dir, "fennick",
        {{"blocks", CallBytes(2, 3)
                        .Image(mxUINT8_CLASS, 6, 7, 3)
                        .Input(mxINT32_CLASS, ShapeKind::kPlaneOf, {0}, FillKind::kBlocks, {2, 2})
                        .Scalar(7)},
         {"single-region", CallBytes(2, 3)
                               .Image(mxDOUBLE_CLASS, 5, 4, 1)
                               .Input(mxINT32_CLASS, ShapeKind::kPlaneOf, {0}, FillKind::kZeros, {})
                               .Scalar(1)},
         {"labels-out-of-range", CallBytes(2, 3)
                                     .Image(mxUINT8_CLASS, 4, 4, 1)
                                     .Input(mxINT32_CLASS, ShapeKind::kPlaneOf, {0}, FillKind::kModulo,
                                            {255, 15, 0, 1, 2, 200, 3, 1, 0, 255, 7, 9, 1, 1, 0, 0, 2, 3})
                                     .Scalar(2.9)},
         {"size-mismatch", CallBytes(2, 3)
                               .Image(mxUINT8_CLASS, 4, 5, 1)
                               .Input(mxINT32_CLASS, ShapeKind::kExplicit, {2, 5, 4}, FillKind::kZeros, {})
                               .Scalar(1)},
         {"beyond-32-bits", CallBytes(2, 3)
                                .Image(mxUINT8_CLASS, 0x100000001u, 3, 1)
                                .Input(mxINT32_CLASS, ShapeKind::kPlaneOf, {0}, FillKind::kZeros, {})
                                .Scalar(1)},
         {"negative-count", CallBytes(2, 3)
                                .Image(mxUINT8_CLASS, 3, 3, 1)
                                .Input(mxINT32_CLASS, ShapeKind::kPlaneOf, {0}, FillKind::kZeros, {})
                                .Scalar(-1)},
         {"rows-at-the-int32-limit", CallBytes(2, 3)
                                        .Input(mxDOUBLE_CLASS, ShapeKind::kExplicit,
                                               {2, Dim(0x7fffffffu), 0}, FillKind::kZeros, {})
                                        .Input(mxINT32_CLASS, ShapeKind::kPlaneOf, {0}, FillKind::kZeros, {})
                                        .Scalar(0)},
         {"columns-at-the-int32-limit", CallBytes(2, 3)
                                           .Input(mxDOUBLE_CLASS, ShapeKind::kExplicit,
                                                  {2, 0, Dim(0x7fffffffu)}, FillKind::kZeros, {})
                                           .Input(mxINT32_CLASS, ShapeKind::kPlaneOf, {0}, FillKind::kZeros, {})
                                           .Scalar(0)},
         {"one-output", CallBytes(1, 3)
                            .Image(mxUINT8_CLASS, 3, 3, 1)
                            .Input(mxINT32_CLASS, ShapeKind::kPlaneOf, {0}, FillKind::kZeros, {})
                            .Scalar(1)},
         {"out-of-memory", CallBytes(2, 3, 1)
                               .Image(mxUINT8_CLASS, 9, 8, 3)
                               .Input(mxINT32_CLASS, ShapeKind::kPlaneOf, {0}, FillKind::kBlocks, {3, 2})
                               .Scalar(4096)}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-dir>\n", argv[0]);
    return 2;
  }
  WriteKorval(argv[1]);
  WritePimbrel(argv[1]);
  WriteFennick(argv[1]);
  return 0;
}
