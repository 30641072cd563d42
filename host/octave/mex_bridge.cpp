// The plug-ins call the host's versioned dimension entry points (32-bit _700,
// 64-bit _730); Octave's MEX interface offers only the unversioned names with
// its own 64-bit signed sizes.  Linked into each Octave build of a plug-in,
// this file supplies the versioned names on top of Octave's.  All other host
// operations the plug-ins import keep their names and resolve to Octave's.
//
// This is the only file that sees Octave's declarations; they do not survive
// an extern "C" block around them, so they come first, at file scope.
#include <mex.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Errors raised here carry the plug-in's own identifier prefix, so they read
// like the plug-in's other refusals.
std::string PluginId(const char* mnemonic) {
  return std::string(mexFunctionName()) + ":" + mnemonic;
}

[[noreturn]] void RaiseDimensionTooLarge(mwSize dimension, mwSize value) {
  mexErrMsgIdAndTxt(PluginId("tooLarge").c_str(),
                    "Dimension %lld of the array is %lld; the 32-bit interface holds at most %d.",
                    static_cast<long long>(dimension) + 1, static_cast<long long>(value), INT_MAX);
  __builtin_unreachable();
}

[[noreturn]] void RaiseMatrixTooLarge(std::size_t rows, std::size_t cols) {
  mexErrMsgIdAndTxt(PluginId("tooLarge").c_str(),
                    "A new matrix of %zu x %zu was asked for; Octave holds at most %lld per dimension.",
                    rows, cols, static_cast<long long>(INT64_MAX));
  __builtin_unreachable();
}

[[noreturn]] void RaiseNegativeSize(int rows, int cols) {
  mexErrMsgIdAndTxt(PluginId("range").c_str(),
                    "A new matrix of %d x %d was asked for; sizes cannot be negative.", rows, cols);
  __builtin_unreachable();
}

}  // namespace

// Octave's sizes and the 64-bit interface's have the same width, and signed and
// unsigned variants of one integer type may alias, so the 64-bit dimension list
// is Octave's own, valid for as long as the array lives.
static_assert(sizeof(mwSize) == sizeof(std::size_t), "64-bit dimensions need a 64-bit mwSize");

extern "C" {

int mxGetNumberOfDimensions_700(const mxArray* array) {
  // Octave keeps at least two dimensions, and an array of more than INT_MAX
  // dimensions cannot be made; the count always fits.
  return static_cast<int>(mxGetNumberOfDimensions(array));
}

// The converted list lives in an mxMalloc block that Octave releases when the
// call ends, so the plug-in may keep the pointer for the whole call.
const int* mxGetDimensions_700(const mxArray* array) {
  const mwSize count = mxGetNumberOfDimensions(array);
  const mwSize* dims = mxGetDimensions(array);
  for (mwSize d = 0; d < count; ++d)
    if (dims[d] > INT_MAX) RaiseDimensionTooLarge(d, dims[d]);
  int* narrow = static_cast<int*>(mxMalloc(static_cast<std::size_t>(count) * sizeof(int)));
  for (mwSize d = 0; d < count; ++d) narrow[d] = static_cast<int>(dims[d]);
  return narrow;
}

mxArray* mxCreateDoubleMatrix_700(int rows, int cols, mxComplexity complexity) {
  if (rows < 0 || cols < 0) RaiseNegativeSize(rows, cols);
  return mxCreateDoubleMatrix(rows, cols, complexity);
}

std::size_t mxGetNumberOfDimensions_730(const mxArray* array) {
  return static_cast<std::size_t>(mxGetNumberOfDimensions(array));
}

const std::size_t* mxGetDimensions_730(const mxArray* array) {
  return reinterpret_cast<const std::size_t*>(mxGetDimensions(array));
}

mxArray* mxCreateNumericMatrix_730(std::size_t rows, std::size_t cols, mxClassID classId,
                                   mxComplexity complexity) {
  // Octave's sizes are signed: beyond INT64_MAX a size would turn negative.
  if (rows > static_cast<std::size_t>(INT64_MAX) || cols > static_cast<std::size_t>(INT64_MAX))
    RaiseMatrixTooLarge(rows, cols);
  return mxCreateNumericMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), classId,
                               complexity);
}

}  // extern "C"

// The plug-ins pass and compare the class and complexity codes of the
// project's binding; Octave must read them the same way.  The binding is
// seen here only for those codes: its function declarations are renamed out
// of the way of Octave's (and of the definitions above), whose parameter
// types differ while the calls are the same.
#define mexFunction binding_mexFunction
#define mxIsDouble binding_mxIsDouble
#define mxGetClassID binding_mxGetClassID
#define mxGetPr binding_mxGetPr
#define mxGetData binding_mxGetData
#define mxGetScalar binding_mxGetScalar
#define mxGetNumberOfDimensions_700 binding_mxGetNumberOfDimensions_700
#define mxGetDimensions_700 binding_mxGetDimensions_700
#define mxCreateDoubleMatrix_700 binding_mxCreateDoubleMatrix_700
#define mxGetNumberOfDimensions_730 binding_mxGetNumberOfDimensions_730
#define mxGetDimensions_730 binding_mxGetDimensions_730
#define mxCreateNumericMatrix_730 binding_mxCreateNumericMatrix_730
namespace binding {
#include "mex_binding.h"
}

#define SAME_CODE(name) static_assert(static_cast<int>(::name) == static_cast<int>(binding::name), #name)
SAME_CODE(mxUNKNOWN_CLASS);
SAME_CODE(mxCELL_CLASS);
SAME_CODE(mxSTRUCT_CLASS);
SAME_CODE(mxLOGICAL_CLASS);
SAME_CODE(mxCHAR_CLASS);
SAME_CODE(mxVOID_CLASS);
SAME_CODE(mxDOUBLE_CLASS);
SAME_CODE(mxSINGLE_CLASS);
SAME_CODE(mxINT8_CLASS);
SAME_CODE(mxUINT8_CLASS);
SAME_CODE(mxINT16_CLASS);
SAME_CODE(mxUINT16_CLASS);
SAME_CODE(mxINT32_CLASS);
SAME_CODE(mxUINT32_CLASS);
SAME_CODE(mxINT64_CLASS);
SAME_CODE(mxUINT64_CLASS);
SAME_CODE(mxREAL);
SAME_CODE(mxCOMPLEX);
static_assert(sizeof(::mxClassID) == sizeof(binding::mxClassID), "class codes are passed by value");
static_assert(sizeof(::mxComplexity) == sizeof(binding::mxComplexity),
              "complexity codes are passed by value");
