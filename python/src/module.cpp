// spx._core: the binding between numpy arrays and the calls over the
// plug-ins' cores.  The Python layer (spx/_korval.py ...) normalises dtypes,
// shapes and parameters and documents them; this module reads the arrays in
// whatever layout they come, releases the GIL while a core runs and hands the
// results back as C-ordered arrays that own the cores' own buffers.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "array_view.h"
#include "fennick_call.h"
#include "korval_call.h"
#include "pimbrel_call.h"

namespace py = pybind11;
using spx_python::ArrayView;
using spx_python::ElementType;

namespace {

std::string DtypeName(const py::array& array) {
  return py::str(array.dtype().attr("name")).cast<std::string>();
}

ElementType ElementTypeOf(const py::array& array, const char* name) {
  const py::dtype dtype = array.dtype();
  const auto size = dtype.itemsize();
  if (dtype.attr("isnative").cast<bool>()) {
    switch (dtype.kind()) {
      case 'b':
        if (size == 1) return ElementType::kBool;
        break;
      case 'i':
        if (size == 1) return ElementType::kInt8;
        if (size == 2) return ElementType::kInt16;
        if (size == 4) return ElementType::kInt32;
        if (size == 8) return ElementType::kInt64;
        break;
      case 'u':
        if (size == 1) return ElementType::kUInt8;
        if (size == 2) return ElementType::kUInt16;
        if (size == 4) return ElementType::kUInt32;
        if (size == 8) return ElementType::kUInt64;
        break;
      case 'f':
        if (size == 4) return ElementType::kFloat32;
        if (size == 8) return ElementType::kFloat64;
        break;
      default:
        break;
    }
  }
  throw py::type_error(std::string(name) + " has dtype " + DtypeName(array) +
                       ", which is not read here; expected a native bool, integer, float32 or "
                       "float64 array");
}

template <std::size_t N>
ArrayView<N> ViewOf(const py::array& array, const char* name) {
  if (array.ndim() != static_cast<py::ssize_t>(N))
    throw py::value_error(std::string(name) + " has " + std::to_string(array.ndim()) +
                          " dimensions; expected " + std::to_string(N));
  ArrayView<N> view;
  view.data = static_cast<const char*>(array.data());
  for (std::size_t d = 0; d < N; ++d) {
    view.shape[d] = static_cast<std::size_t>(array.shape(static_cast<py::ssize_t>(d)));
    view.strides[d] = static_cast<std::ptrdiff_t>(array.strides(static_cast<py::ssize_t>(d)));
  }
  view.type = ElementTypeOf(array, name);
  return view;
}

// A rows x cols C-ordered array that owns `values`, without copying them.
template <typename T>
py::array_t<T> OwningArray(std::vector<T>&& values, std::size_t rows, std::size_t cols) {
  auto owned = std::make_unique<std::vector<T>>(std::move(values));
  py::capsule owner(owned.get(), [](void* p) { delete static_cast<std::vector<T>*>(p); });
  T* data = owned.release()->data();
  return py::array_t<T>({rows, cols}, {cols * sizeof(T), sizeof(T)}, data, owner);
}

py::array_t<std::int32_t> Korval(const py::array& image, double nSegments, double lambda,
                                 double sigma, std::int32_t conn8) {
  const ArrayView<3> view = ViewOf<3>(image, "image");
  std::vector<std::int32_t> labels;
  {
    py::gil_scoped_release release;
    labels = spx_python::KorvalLabels(view, nSegments, lambda, sigma, conn8);
  }
  return OwningArray(std::move(labels), view.shape[0], view.shape[1]);
}

py::tuple Pimbrel(const py::array& image, std::int32_t nSegments, double compactness) {
  const ArrayView<3> view = ViewOf<3>(image, "image");
  if (view.type != ElementType::kUInt8)
    throw py::type_error("image must be uint8; found " +
                         DtypeName(image));
  spx_python::PimbrelResult result;
  {
    py::gil_scoped_release release;
    result = spx_python::PimbrelLabels(view, nSegments, compactness);
  }
  return py::make_tuple(OwningArray(std::move(result.labels), view.shape[0], view.shape[1]),
                        result.labelCount);
}

py::array_t<double> Fennick(const py::array& labels, double count, const std::string& countName) {
  const ArrayView<2> view = ViewOf<2>(labels, "labels");
  std::vector<double> distances;
  {
    py::gil_scoped_release release;
    distances = spx_python::FennickDistances(view, count, countName.c_str());
  }
  return OwningArray(std::move(distances), view.shape[0], view.shape[1]);
}

}  // namespace

PYBIND11_MODULE(_core, module) {
  module.doc() = "The compiled calls behind spx.korval, spx.pimbrel and spx.fennick.";
  module.attr("__version__") = SPX_VERSION;
  module.def("korval", &Korval, py::arg("image"), py::arg("n_segments"), py::arg("lambda_"),
             py::arg("sigma"), py::arg("conn8"),
             "Labels of an (H, W, C) image; n_segments a whole number, conn8 1 or 0.");
  module.def("pimbrel", &Pimbrel, py::arg("image"), py::arg("n_segments"), py::arg("compactness"),
             "(labels, count) of an (H, W, C) uint8 image.");
  module.def("fennick", &Fennick, py::arg("labels"), py::arg("count"), py::arg("count_name"),
             "Distances of an (H, W) integer label map; count a whole number.");
}
