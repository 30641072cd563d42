// Calls a plug-in file through the replacement host on arrays given as .npy
// files, as a MATLAB user calls it, and writes its outputs as .npy files: the
// reference for the browser module on inputs spx does not take (more
// channels, doubles, any parameter value).
//
//   call_plugin korval <image.npy> <regions> <lambda> <sigma> <conn8> <labels.npy>
//   call_plugin pimbrel <image.npy> <regions> <compactness> <labels.npy>
//   call_plugin fennick <labels.npy> <count> <distances.npy>
//
// Images are row-major H x W x C (or H x W) arrays of uint8 or float64; the
// plug-in gets them as the host's column-major H x W x C arrays (a host drops
// a trailing C of 1), korval as doubles, as korval(double(img)).  pimbrel prints its label count.  A refusal prints
// "<identifier>\t<message>" on stderr and exits with 3.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "mexhost.h"
#include "npy_file.h"
#include "plugin_path.h"

namespace {

using mexhost::ArrayPtr;

template <typename Stored, typename T>
ArrayPtr ColumnMajorArray(const NpyArray& image) {
  const std::size_t h = image.shape.at(0), w = image.shape.at(1);
  const std::size_t c = image.shape.size() == 3 ? image.shape[2] : 1;
  std::vector<Stored> rowMajor(h * w * c);
  std::memcpy(rowMajor.data(), image.bytes.data(), image.bytes.size());
  std::vector<T> columnMajor(rowMajor.size());
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      for (std::size_t k = 0; k < c; ++k)
        columnMajor[k * h * w + x * h + y] = static_cast<T>(rowMajor[(y * w + x) * c + k]);
  return mexhost::MakeArray<T>({h, w, c}, columnMajor);
}

// korval takes double(img): a uint8 image's values become doubles.
ArrayPtr ImageArray(const NpyArray& image, bool asDouble) {
  if (image.shape.size() != 2 && image.shape.size() != 3)
    throw std::runtime_error("expected an H x W or H x W x C image");
  if (image.dtype == "|u1") return asDouble ? ColumnMajorArray<std::uint8_t, double>(image)
                                            : ColumnMajorArray<std::uint8_t, std::uint8_t>(image);
  if (image.dtype == "<f8") return ColumnMajorArray<double, double>(image);
  throw std::runtime_error("expected a uint8 or float64 image, got " + image.dtype);
}

// A host matrix of H x W as a row-major vector.
template <typename T>
std::vector<T> RowMajor(const mxArray* matrix, std::size_t h, std::size_t w) {
  const std::vector<T> values = mexhost::ValuesOf<T>(matrix);
  std::vector<T> out(h * w);
  for (std::size_t x = 0; x < w; ++x)
    for (std::size_t y = 0; y < h; ++y) out[y * w + x] = values[x * h + y];
  return out;
}

mexhost::CallResult Call(const char* name, int nlhs, const std::vector<ArrayPtr>& inputs) {
  const mexhost::Plugin plugin(PluginPath(name));
  mexhost::CallResult result = plugin.Call(nlhs, inputs);
  if (result.failed) {
    std::string message = result.errorMessage;
    for (char& ch : message)
      if (ch == '\n') ch = ' ';
    std::fprintf(stderr, "%s\t%s\n", result.errorId.c_str(), message.c_str());
    std::exit(3);
  }
  return result;
}

int Run(int argc, char** argv) {
  const std::string name = argc > 1 ? argv[1] : "";
  if (name == "korval" && argc == 8) {
    const NpyArray image = ReadNpy(argv[2]);
    std::vector<ArrayPtr> inputs;
    inputs.push_back(ImageArray(image, true));
    for (int i = 3; i <= 6; ++i) inputs.push_back(mexhost::MakeScalar(std::stod(argv[i])));
    const mexhost::CallResult result = Call("korval", 1, inputs);
    const std::vector<double> labels = RowMajor<double>(result.outputs.at(0).get(), image.shape[0], image.shape[1]);
    WriteNpyInt32(argv[7], {image.shape[0], image.shape[1]},
                  std::vector<std::int32_t>(labels.begin(), labels.end()));
    return 0;
  }
  if (name == "pimbrel" && argc == 6) {
    const NpyArray image = ReadNpy(argv[2]);
    std::vector<ArrayPtr> inputs;
    inputs.push_back(ImageArray(image, false));
    inputs.push_back(mexhost::MakeScalar(std::stod(argv[3])));
    inputs.push_back(mexhost::MakeScalar(std::stod(argv[4])));
    const mexhost::CallResult result = Call("pimbrel", 2, inputs);
    WriteNpyInt32(argv[5], {image.shape[0], image.shape[1]},
                  RowMajor<std::int32_t>(result.outputs.at(0).get(), image.shape[0], image.shape[1]));
    std::printf("%d\n", mexhost::ValuesOf<std::int32_t>(result.outputs.at(1).get()).at(0));
    return 0;
  }
  if (name == "fennick" && argc == 5) {
    const NpyArray map = ReadNpy(argv[2]);
    if (map.dtype != "<i4" || map.shape.size() != 2) throw std::runtime_error("expected an int32 H x W label map");
    const std::size_t h = map.shape[0], w = map.shape[1];
    std::vector<std::int32_t> labels(h * w);
    std::memcpy(labels.data(), map.bytes.data(), map.bytes.size());
    std::vector<std::int32_t> columnMajor(h * w);
    for (std::size_t y = 0; y < h; ++y)
      for (std::size_t x = 0; x < w; ++x) columnMajor[x * h + y] = labels[y * w + x];
    std::vector<ArrayPtr> inputs;
    inputs.push_back(mexhost::MakeArray(mxUINT8_CLASS, {h, w}));
    inputs.push_back(mexhost::MakeArray<std::int32_t>({h, w}, columnMajor));
    inputs.push_back(mexhost::MakeScalar(std::stod(argv[3])));
    const mexhost::CallResult result = Call("fennick", 2, inputs);
    WriteNpyFloat64(argv[4], {h, w}, RowMajor<double>(result.outputs.at(1).get(), h, w));
    return 0;
  }
  std::fprintf(stderr,
               "usage: call_plugin korval <image.npy> <regions> <lambda> <sigma> <conn8> <labels.npy>\n"
               "       call_plugin pimbrel <image.npy> <regions> <compactness> <labels.npy>\n"
               "       call_plugin fennick <labels.npy> <count> <distances.npy>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "call_plugin: %s\n", error.what());
    return 1;
  }
}
