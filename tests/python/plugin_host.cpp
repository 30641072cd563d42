// _plugin_host: the plug-in files called through the replacement host from
// Python, so that the tests compare spx's results with the plug-ins' own on
// the same numpy arrays.  Inputs arrive as Fortran-ordered arrays (the
// host's column-major layout); outputs go back the same way.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <vector>

#include "mexhost.h"

namespace py = pybind11;

namespace {

struct ClassDtype {
  mxClassID classId;
  const char* dtype;
};

const ClassDtype kClasses[] = {
    {mxDOUBLE_CLASS, "float64"}, {mxSINGLE_CLASS, "float32"}, {mxINT8_CLASS, "int8"},
    {mxUINT8_CLASS, "uint8"},    {mxINT16_CLASS, "int16"},    {mxUINT16_CLASS, "uint16"},
    {mxINT32_CLASS, "int32"},    {mxUINT32_CLASS, "uint32"},  {mxINT64_CLASS, "int64"},
    {mxUINT64_CLASS, "uint64"},  {mxLOGICAL_CLASS, "bool"},
};

mexhost::ArrayPtr ToHost(const py::array& input) {
  const py::array array = py::module_::import("numpy").attr("asfortranarray")(input);
  const std::string dtype = py::str(array.dtype().attr("name"));
  for (const ClassDtype& entry : kClasses) {
    if (dtype != entry.dtype) continue;
    std::vector<std::size_t> dims;
    for (py::ssize_t d = 0; d < array.ndim(); ++d)
      dims.push_back(static_cast<std::size_t>(array.shape(d)));
    mexhost::ArrayPtr host = mexhost::MakeArray(entry.classId, dims);
    std::memcpy(mxGetData(host.get()), array.data(), static_cast<std::size_t>(array.nbytes()));
    return host;
  }
  throw py::type_error("no host class for dtype " + dtype);
}

py::object FromHost(const mxArray* output) {
  if (output == nullptr) return py::none();
  for (const ClassDtype& entry : kClasses) {
    if (mexhost::ClassIdOf(output) != entry.classId) continue;
    const std::vector<std::size_t> dims = mexhost::DimsOf(output);
    const py::dtype dtype(entry.dtype);
    std::vector<py::ssize_t> shape(dims.begin(), dims.end());
    std::vector<py::ssize_t> strides;
    py::ssize_t stride = dtype.itemsize();
    for (std::size_t d : dims) {
      strides.push_back(stride);
      stride *= static_cast<py::ssize_t>(d);
    }
    py::array array(dtype, shape, strides);
    std::memcpy(array.mutable_data(), mexhost::RealDataOf(output),
                static_cast<std::size_t>(array.nbytes()));
    return std::move(array);
  }
  throw py::type_error(std::string("no dtype for host class ") +
                       mexhost::ClassName(mexhost::ClassIdOf(output)));
}

py::dict Call(const std::string& path, int nlhs, const std::vector<py::array>& inputs) {
  std::vector<mexhost::ArrayPtr> arrays;
  for (const py::array& input : inputs) arrays.push_back(ToHost(input));
  const mexhost::Plugin plugin(path);
  mexhost::CallResult result;
  {
    py::gil_scoped_release release;
    result = plugin.Call(nlhs, arrays);
  }
  py::list outputs;
  for (const mexhost::ArrayPtr& output : result.outputs) outputs.append(FromHost(output.get()));
  py::dict call;
  call["outputs"] = outputs;
  call["printed"] = result.printed;
  call["failed"] = result.failed;
  call["error_id"] = result.errorId;
  call["error_message"] = result.errorMessage;
  return call;
}

}  // namespace

PYBIND11_MODULE(_plugin_host, module) {
  module.def("call", &Call, py::arg("path"), py::arg("nlhs"), py::arg("inputs"),
             "Calls the plug-in file at `path` with the arrays as inputs; returns a dict of "
             "outputs (Fortran-ordered arrays), printed text, failed, error_id, error_message.");
}
