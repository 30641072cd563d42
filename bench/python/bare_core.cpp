// _bare_core: the cores timed from C++ on inputs already in their working
// layout (feature grid, double planes, label grid), with nothing of the
// Python call around them, so that overhead.py can set the Python functions'
// time against the bare algorithm's in one process.  What a core returns is
// allocated inside the timing, as every caller of it must.  Each function
// returns the seconds of every repetition.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "boundary_distance.h"
#include "channel_planes.h"
#include "grids.h"
#include "grow_superpixels.h"
#include "memory_hints.h"
#include "pixel_feature_grid.h"
#include "segment_pixels.h"

namespace py = pybind11;

namespace {

using Image = py::array_t<std::uint8_t, py::array::c_style>;
using Labels = py::array_t<std::int32_t, py::array::c_style>;

// The seconds of each repetition of `work`, with `prepare` run before each
// one, outside its timing.
template <typename Prepare, typename Work>
std::vector<double> Time(int repetitions, Prepare&& prepare, Work&& work) {
  std::vector<double> seconds;
  py::gil_scoped_release release;
  for (int r = 0; r < repetitions; ++r) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return seconds;
}

template <typename Work>
std::vector<double> Time(int repetitions, Work&& work) {
  return Time(repetitions, [] {}, std::forward<Work>(work));
}

std::vector<double> Korval(const Image& image, std::int32_t nSegments, int repetitions) {
  const auto height = static_cast<std::int32_t>(image.shape(0));
  const auto width = static_cast<std::int32_t>(image.shape(1));
  const auto channels = static_cast<std::int32_t>(image.shape(2));
  KorvalRequest request;
  request.nC = nSegments;
  // The core gives the grid up as soon as its graph is built, so each
  // repetition gets a grid of its own.
  const std::uint8_t* bytes = image.data();
  PixelFeatureGrid grid;
  const auto fill = [&] {
    grid.Allocate(width, height, channels);
    for (std::size_t i = 0; i < grid.features.size(); ++i) grid.features[i] = bytes[i];
  };
  return Time(repetitions, fill, [&] { SegmentPixels(std::move(grid), channels, request); });
}

std::vector<double> Pimbrel(const Image& image, std::int32_t nSegments, double compactness,
                            int repetitions) {
  const auto height = static_cast<std::int32_t>(image.shape(0));
  const auto width = static_cast<std::int32_t>(image.shape(1));
  const auto channels = static_cast<std::size_t>(image.shape(2));
  const std::size_t pixelCount = static_cast<std::size_t>(height) * width;
  std::vector<double> values;
  AssignAdvised(values, pixelCount * channels, 0.0);
  ChannelPlanes planes;
  for (std::size_t c = 0; c < channels; ++c) {
    for (std::size_t p = 0; p < pixelCount; ++p)
      values[c * pixelCount + p] = image.data()[p * channels + c];
    planes.plane.push_back(values.data() + c * pixelCount);
  }
  return Time(repetitions, [&] {
    std::vector<std::int32_t> labels;
    AssignAdvised(labels, pixelCount, std::int32_t{0});
    std::int32_t labelCount = 0;
    GrowSuperpixels(planes, width, height, static_cast<std::int32_t>(channels), labels.data(),
                    labelCount, nSegments, compactness);
  });
}

std::vector<double> Fennick(const Labels& labels, int repetitions) {
  const auto rows = static_cast<std::int32_t>(labels.shape(0));
  const auto cols = static_cast<std::int32_t>(labels.shape(1));
  const fennick::LabelView labelMap{rows, cols, labels.data()};
  return Time(repetitions, [&] {
    fennick::DistanceGrid distanceGrid{rows, cols,
                                       std::vector<double>(static_cast<std::size_t>(labels.size()))};
    fennick::ComputeBoundaryDistances(labelMap, distanceGrid);
  });
}

}  // namespace

PYBIND11_MODULE(_bare_core, module) {
  module.def("korval", &Korval, py::arg("image"), py::arg("n_segments"), py::arg("repetitions"));
  module.def("pimbrel", &Pimbrel, py::arg("image"), py::arg("n_segments"), py::arg("compactness"),
             py::arg("repetitions"));
  module.def("fennick", &Fennick, py::arg("labels"), py::arg("repetitions"));
}
