#include "direct_calls.h"

#include <stdexcept>

#include "mexhost.h"
#include "plugin_path.h"

namespace {

template <typename T>
std::vector<T> RowMajor(const std::vector<T>& columnMajor, int width, int height) {
  std::vector<T> out(columnMajor.size());
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      out[static_cast<std::size_t>(y) * width + x] = columnMajor[static_cast<std::size_t>(x) * height + y];
  return out;
}

std::vector<std::size_t> Dims(const TestImage& image) {
  return {static_cast<std::size_t>(image.height), static_cast<std::size_t>(image.width),
          static_cast<std::size_t>(image.channels)};
}

void Check(const mexhost::CallResult& result) {
  if (result.failed) throw std::runtime_error("direct call failed: " + result.errorMessage);
}

}  // namespace

DirectSegmentation CallPimbrel(const TestImage& image, int regions, double compactness) {
  static const mexhost::Plugin plugin(PluginPath("pimbrel"));
  std::vector<mexhost::ArrayPtr> inputs;
  inputs.push_back(mexhost::MakeArray<std::uint8_t>(Dims(image), ColumnMajor<std::uint8_t>(image)));
  inputs.push_back(mexhost::MakeScalar(regions));
  inputs.push_back(mexhost::MakeScalar(compactness));
  const mexhost::CallResult result = plugin.Call(2, inputs);
  Check(result);
  DirectSegmentation out;
  out.labels = RowMajor(mexhost::ValuesOf<std::int32_t>(result.outputs[0].get()), image.width,
                        image.height);
  out.count = mexhost::ValuesOf<std::int32_t>(result.outputs[1].get()).at(0);
  return out;
}

std::vector<std::int32_t> CallKorval(const TestImage& image, int regions, double lambda,
                                     double sigma, int conn8) {
  static const mexhost::Plugin plugin(PluginPath("korval"));
  std::vector<mexhost::ArrayPtr> inputs;
  inputs.push_back(mexhost::MakeArray<double>(Dims(image), ColumnMajor<double>(image)));
  inputs.push_back(mexhost::MakeScalar(regions));
  inputs.push_back(mexhost::MakeScalar(lambda));
  inputs.push_back(mexhost::MakeScalar(sigma));
  inputs.push_back(mexhost::MakeScalar(conn8));
  const mexhost::CallResult result = plugin.Call(1, inputs);
  Check(result);
  const std::vector<double> labels =
      RowMajor(mexhost::ValuesOf<double>(result.outputs[0].get()), image.width, image.height);
  return std::vector<std::int32_t>(labels.begin(), labels.end());
}

std::vector<double> CallFennick(int width, int height, const std::vector<std::int32_t>& labels,
                                std::int32_t count) {
  static const mexhost::Plugin plugin(PluginPath("fennick"));
  std::vector<std::int32_t> columnMajor(labels.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      columnMajor[static_cast<std::size_t>(x) * height + y] = labels[static_cast<std::size_t>(y) * width + x];
  const std::vector<std::size_t> dims = {static_cast<std::size_t>(height), static_cast<std::size_t>(width)};
  std::vector<mexhost::ArrayPtr> inputs;
  inputs.push_back(mexhost::MakeArray(mxUINT8_CLASS, dims));
  inputs.push_back(mexhost::MakeArray<std::int32_t>(dims, columnMajor));
  inputs.push_back(mexhost::MakeScalar(count));
  const mexhost::CallResult result = plugin.Call(2, inputs);
  Check(result);
  return RowMajor(mexhost::ValuesOf<double>(result.outputs[1].get()), width, height);
}
