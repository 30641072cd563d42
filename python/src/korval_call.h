#ifndef SPX_PYTHON_KORVAL_CALL_H
#define SPX_PYTHON_KORVAL_CALL_H

#include <cstdint>
#include <vector>

#include "array_view.h"

namespace spx_python {

// korval on an (H, W, C) image of any layout and element type: the request
// is checked by the limits every way in shares, the feature grid is filled
// from the image's own strides, and the labels come back row-major (C order).
// nSegments is a whole number; conn8 is 1 for 8-connectivity, 0 for 4.
std::vector<std::int32_t> KorvalLabels(const ArrayView<3>& image, double nSegments, double lambda,
                                       double sigma, std::int32_t conn8);

}  // namespace spx_python

#endif
