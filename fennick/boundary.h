// Boundary pixels: pixels with a 4-neighbour inside the image that carries
// another label.  The image's own edge makes no pixel a boundary pixel.
#ifndef FENNICK_BOUNDARY_H
#define FENNICK_BOUNDARY_H

#include <cstdint>
#include <vector>

#include "grids.h"

namespace fennick {

// One byte per pixel, row-major like the grid: 1 on boundary pixels, else 0.
std::vector<std::uint8_t> FindBoundary(const LabelView& labelMap);

}  // namespace fennick

#endif
