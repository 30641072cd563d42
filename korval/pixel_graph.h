// The 4- or 8-connected graph over the pixels of a PixelFeatureGrid.
#ifndef KORVAL_PIXEL_GRAPH_H
#define KORVAL_PIXEL_GRAPH_H

#include <cstdint>
#include <vector>

#include "graph_edge.h"
#include "pixel_feature_grid.h"

struct PixelGraph {
  // Room for 4·nodeCount records under 8-connectivity, 2·nodeCount otherwise;
  // only the first edgeCount are valid.
  std::vector<GraphEdge> edges;
  std::int32_t edgeCount = 0;
  std::int32_t nodeCount = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  // Emits, pixel by pixel in row-major order, the right, down and (when conn8
  // is exactly 1) down-right and up-right edges, the diagonals weighted by √2.
  // The caller guarantees that 4·width·height fits in 32 bits.
  void Build(const PixelFeatureGrid& grid, std::int32_t channelCount, std::int32_t conn8);
};

#endif
