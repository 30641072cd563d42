#ifndef PIMBREL_GAP_FILL_H
#define PIMBREL_GAP_FILL_H

#include <cstdint>

// Gives unlabelled pixels (−1) the label of their left neighbour, else of the
// one above, in one top-to-bottom, left-to-right pass that sees its own fills.
// Pixel (0, 0) falls back to label 0; the rest of row 0 and of column 0 is
// left as it is.
void FillGaps(std::int32_t* labels, std::int32_t width, std::int32_t height);

#endif
