#include "pixel_graph.h"

#include <cmath>
#include <cstddef>

#include "memory_hints.h"

void PixelGraph::Build(const PixelFeatureGrid& grid, std::int32_t channelCount,
                       std::int32_t conn8) {
  width = grid.width;
  height = grid.height;
  nodeCount = width * height;
  const bool eightConnected = conn8 == 1;
  const std::size_t room = static_cast<std::size_t>(nodeCount) * (eightConnected ? 4u : 2u);
  // The clustering later reaches these records at scattered slots.
  AssignAdvised(edges, room, GraphEdge{0, 0, 0.0, 0.0});
  edgeCount = 0;
  // One side may be 0 and the other near 2^31: no pixel, no row to walk.
  if (nodeCount == 0) return;

  const double sqrt2 = std::sqrt(2.0);
  auto append = [this](std::int32_t a, std::int32_t b, double w) {
    edges[static_cast<std::size_t>(edgeCount)] = GraphEdge{a, b, w, 0.0};
    ++edgeCount;
  };
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int32_t p = y * width + x;
      const double* here = grid.rows[y][x];
      const bool hasRight = x < width - 1;
      const bool hasDown = y < height - 1;
      if (hasRight)
        append(p, p + 1,
               PixelFeatureGrid::FeatureDistance(here, grid.rows[y][x + 1], channelCount));
      if (hasDown)
        append(p, p + width,
               PixelFeatureGrid::FeatureDistance(here, grid.rows[y + 1][x], channelCount));
      if (!eightConnected) continue;
      if (hasRight && hasDown)
        append(
            p, p + width + 1,
            PixelFeatureGrid::FeatureDistance(here, grid.rows[y + 1][x + 1], channelCount) * sqrt2);
      if (hasRight && y > 0)
        append(
            p, p - width + 1,
            PixelFeatureGrid::FeatureDistance(here, grid.rows[y - 1][x + 1], channelCount) * sqrt2);
    }
  }
}
