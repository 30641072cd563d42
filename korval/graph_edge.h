#ifndef KORVAL_GRAPH_EDGE_H
#define KORVAL_GRAPH_EDGE_H

#include <cstdint>

// One undirected edge of the pixel graph.  `a` is the pixel being visited when
// the edge was emitted, `b` its neighbour; `w` holds the feature distance and
// later the normalised similarity, `gain` the merge gain.
struct GraphEdge {
  std::int32_t a;
  std::int32_t b;
  double w;
  double gain;
};

#endif
