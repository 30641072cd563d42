// A plug-in built the way the shipped ones must not be: the default sized
// operator delete, log and exp at the build machine's newest versions, a
// newer std::string, and the build machine's library folder in its search
// path (see CMakeLists.txt).  The symbol check must refuse it.
#include <cmath>
#include <string>

#include "mex_binding.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs, (void)plhs, (void)prhs;
  double* value = new double(std::log(static_cast<double>(nrhs)) + std::exp(1.0 / (nrhs + 1)));
  const std::string text = std::string(static_cast<std::size_t>(*value) + 40, '.') + "!";
  mexPrintf("%s\n", text.c_str());
  delete value;
}
