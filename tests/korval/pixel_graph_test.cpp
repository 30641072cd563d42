#include "pixel_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// A grid whose pixel p has the single feature `values[p]` (row-major).
PixelFeatureGrid SingleChannelGrid(int width, int height, const std::vector<double>& values) {
  PixelFeatureGrid grid;
  grid.Allocate(width, height, 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grid.Components(y, x, 1)[0] = values[y * width + x];
  return grid;
}

std::vector<std::pair<int, int>> EdgeEnds(const PixelGraph& graph) {
  std::vector<std::pair<int, int>> ends;
  for (int j = 0; j < graph.edgeCount; ++j) ends.emplace_back(graph.edges[j].a, graph.edges[j].b);
  return ends;
}

TEST(PixelGraphBuild, ThreeByTwoEmitsEdgesInVisitOrder) {
  const PixelFeatureGrid grid = SingleChannelGrid(3, 2, {0, 1, 3, 6, 10, 15});
  PixelGraph graph;
  graph.Build(grid, 1, 1);
  EXPECT_EQ(graph.nodeCount, 6);
  EXPECT_EQ(graph.width, 3);
  EXPECT_EQ(graph.height, 2);
  EXPECT_EQ(graph.edges.size(), 24u);
  const std::vector<std::pair<int, int>> eight = {{0, 1}, {0, 3}, {0, 4}, {1, 2}, {1, 4}, {1, 5},
                                                  {2, 5}, {3, 4}, {3, 1}, {4, 5}, {4, 2}};
  EXPECT_EQ(EdgeEnds(graph), eight);
  // Straight edges carry |difference|, diagonals the difference times √2.
  EXPECT_EQ(graph.edges[1].w, 6.0);
  EXPECT_EQ(graph.edges[2].w, 10.0 * std::sqrt(2.0));
  EXPECT_EQ(graph.edges[8].w, 5.0 * std::sqrt(2.0));

  const std::vector<std::pair<int, int>> four = {{0, 1}, {0, 3}, {1, 2}, {1, 4},
                                                 {2, 5}, {3, 4}, {4, 5}};
  for (int conn8 : {0, 2, -1}) {
    PixelGraph fourGraph;
    fourGraph.Build(grid, 1, conn8);
    EXPECT_EQ(EdgeEnds(fourGraph), four) << "conn8 " << conn8;
    EXPECT_EQ(fourGraph.edges.size(), 12u) << "conn8 " << conn8;
  }
}

TEST(PixelGraphBuild, EdgeCountsFollowTheShape) {
  struct Case {
    int width, height, conn8, edges;
  } cases[] = {{1, 1, 1, 0},
               {1, 1, 0, 0},
               {7, 1, 1, 6},
               {7, 1, 0, 6},
               {1, 5, 1, 4},
               {1, 5, 0, 4},
               {5, 4, 0, 2 * 20 - 5 - 4},
               {5, 4, 1, 4 * 20 - 15 - 12 + 2},
               {0, 3, 1, 0},
               {3, 0, 0, 0}};
  for (const Case& c : cases) {
    const PixelFeatureGrid grid =
        SingleChannelGrid(c.width, c.height, std::vector<double>(c.width * c.height, 0.0));
    PixelGraph graph;
    graph.Build(grid, 1, c.conn8);
    EXPECT_EQ(graph.edgeCount, c.edges) << c.width << "x" << c.height << " conn8 " << c.conn8;
    for (int j = 0; j < graph.edgeCount; ++j) EXPECT_EQ(graph.edges[j].w, 0.0);
  }
}

TEST(FeatureDistance, SumsAbsoluteDifferencesOverChannels) {
  PixelFeatureGrid grid;
  grid.Allocate(2, 2, 3);
  const double first[3] = {1, 2, 3};
  const double second[3] = {2, 0, 3};
  for (int k = 0; k < 3; ++k) {
    grid.Components(0, 0, 3)[k] = first[k];
    grid.Components(0, 1, 3)[k] = second[k];
    grid.Components(1, 0, 3)[k] = second[k];
    grid.Components(1, 1, 3)[k] = second[k];
  }
  EXPECT_EQ(PixelFeatureGrid::FeatureDistance(first, second, 3), 3.0);
  EXPECT_EQ(PixelFeatureGrid::FeatureDistance(first, second, 0), 0.0);
  EXPECT_EQ(PixelFeatureGrid::FeatureDistance(first, second, -2), 0.0);
  PixelGraph graph;
  graph.Build(grid, 3, 1);
  ASSERT_EQ(graph.edgeCount, 6);
  EXPECT_EQ(graph.edges[0].w, 3.0);                   // right
  EXPECT_EQ(graph.edges[1].w, 3.0);                   // down
  EXPECT_EQ(graph.edges[2].w, 3.0 * std::sqrt(2.0));  // down-right
}

}  // namespace
