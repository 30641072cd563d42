/* The host operations that the plug-ins call, declared with C linkage.
 *
 * This is the whole of what a plug-in may see of its host: an opaque array
 * handle, the class and complexity codes, and the array, memory, print and
 * error operations of the array library (libmx) and the plug-in library
 * (libmex).  Dimensions come in two interface generations: the _700 entry
 * points use 32-bit signed sizes, the _730 ones 64-bit unsigned sizes.
 */
#ifndef MEX_BINDING_H
#define MEX_BINDING_H

#include <stddef.h>

#include "mex_platform.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;

/* Class codes of the host's arrays; the plug-ins create double and int32. */
typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* libmex */
int mexPrintf(const char* format, ...) MEX_PRINTF_LIKE(1, 2);
MEX_NORETURN void mexErrMsgTxt(const char* message);
MEX_NORETURN void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    MEX_PRINTF_LIKE(2, 3);

/* libmx: classification and data */
bool mxIsDouble(const mxArray* array);
mxClassID mxGetClassID(const mxArray* array);
double* mxGetPr(const mxArray* array);
void* mxGetData(const mxArray* array);
double mxGetScalar(const mxArray* array);

/* libmx: dimensions, 32-bit generation */
int mxGetNumberOfDimensions_700(const mxArray* array);
const int* mxGetDimensions_700(const mxArray* array);
mxArray* mxCreateDoubleMatrix_700(int rows, int cols, mxComplexity complexity);

/* libmx: dimensions, 64-bit generation */
size_t mxGetNumberOfDimensions_730(const mxArray* array);
const size_t* mxGetDimensions_730(const mxArray* array);
mxArray* mxCreateNumericMatrix_730(size_t rows, size_t cols, mxClassID classId,
                                   mxComplexity complexity);

/* libmx: memory blocks owned by the call */
void* mxMalloc(size_t byteCount);
void mxFree(void* block);

/* Exported by the plug-ins, which are built with hidden visibility. */
MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
MEX_EXPORT void mexfilerequiredapiversion(unsigned int* release, unsigned int* variant);

/* The release and interface variant that the 64-bit plug-ins declare. */
#define MEX_REQUIRED_API_RELEASE 0x2017Bu
#define MEX_REQUIRED_API_VARIANT 0u

#ifdef __cplusplus
}
#endif

#endif
