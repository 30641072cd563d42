// A plug-in that exercises the host: its first argument chooses what it does.
#include <new>
#include <stdexcept>
#include <vector>

#include "mex_binding.h"

namespace {

enum Mode {
  kDouble = 1,        // prints its second argument, returns twice its value
  kErrorAfterMalloc,  // takes blocks, frees one, then raises an error
  kThrowBadAlloc,
  kThrowOther,
  kAllocate,          // takes `count` blocks and a vector, then returns
  kHandBack,          // makes an array it drops, returns its own input
  kPlainError,
  kCarryOn,           // ignores a failed vector of its own, then returns
};

// An allocation whose result the compiler can see through may be left out
// altogether; this one must reach operator new.
void Escape(const void* pointer) { asm volatile("" : : "g"(pointer) : "memory"); }

mxArray* Scalar(double value) {
  mxArray* out = mxCreateNumericMatrix_730(1, 1, mxDOUBLE_CLASS, mxREAL);
  *static_cast<double*>(mxGetData(out)) = value;
  return out;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  const int mode = nrhs > 0 ? static_cast<int>(mxGetScalar(prhs[0])) : 0;
  const double value = nrhs > 1 ? mxGetScalar(prhs[1]) : 0.0;
  switch (mode) {
    case kDouble:
      mexPrintf("value=%g\n", value);
      plhs[0] = Scalar(2 * value);
      return;
    case kErrorAfterMalloc: {
      void* kept = mxMalloc(100);
      void* freed = mxMalloc(200);
      mxMalloc(300);
      mxFree(freed);
      (void)kept;
      mxCreateNumericMatrix_730(10, 10, mxINT32_CLASS, mxREAL);
      mexErrMsgIdAndTxt("probe:fail", "failed with %d", 7);
    }
    case kThrowBadAlloc:
      throw std::bad_alloc();
    case kThrowOther:
      throw std::runtime_error("boom");
    case kAllocate: {
      for (int i = 0; i < static_cast<int>(value); ++i) mxMalloc(16);
      std::vector<int> own(1000, 1);
      plhs[0] = Scalar(own[999]);
      return;
    }
    case kHandBack:
      mxCreateDoubleMatrix_700(3, 3, mxCOMPLEX);
      plhs[0] = const_cast<mxArray*>(prhs[1]);
      return;
    case kPlainError:
      mexErrMsgTxt("plain");
    case kCarryOn:
      try {
        std::vector<int> own(1000, 1);
        Escape(own.data());
      } catch (const std::bad_alloc&) {
      }
      plhs[0] = Scalar(value);
      return;
    default:
      mexErrMsgIdAndTxt("probe:mode", "unknown mode %d", mode);
  }
}
