// What an array is inside the replacement host.  Not seen by plug-ins: they
// hold an opaque handle and go through the host operations.
#ifndef MEXHOST_ARRAY_STORE_H
#define MEXHOST_ARRAY_STORE_H

#include <cstddef>
#include <vector>

#include "mex_binding.h"

struct mxArray_tag {
  mxClassID classId = mxDOUBLE_CLASS;
  bool complex = false;
  std::vector<std::size_t> dims;  // as the 64-bit interface reports them
  std::vector<int> dims700;       // the same, truncated for the 32-bit interface
  std::size_t elementCount = 0;   // product of dims (saturated)
  std::size_t backedElements = 0; // elements that storage exists for
  void* real = nullptr;           // null when nothing is backed, as the host does
  void* imag = nullptr;
};

namespace mexhost::detail {

// A new array with zeroed storage for `backedElements` elements.  Returns
// null when the storage cannot be had.
mxArray* NewArray(mxClassID classId, const std::vector<std::size_t>& dims,
                  std::size_t backedElements, bool complex);
mxArray* CopyArray(const mxArray* array);
void DestroyArray(mxArray* array) noexcept;

}  // namespace mexhost::detail

#endif
