#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "extract_labels.h"
#include "gain_heap.h"
#include "pixel_graph.h"
#include "vant_clustering.h"

namespace {

// A graph whose edges carry the given similarities; run with kernelOff = 1 so
// the weights reach the gains unchanged.
PixelGraph Chain(const std::vector<double>& weights) {
  PixelGraph graph;
  for (std::size_t j = 0; j < weights.size(); ++j)
    graph.edges.push_back(GraphEdge{static_cast<int>(j), static_cast<int>(j) + 1, weights[j], 0});
  graph.edgeCount = static_cast<int>(weights.size());
  graph.nodeCount = graph.edgeCount + 1;
  graph.width = graph.nodeCount;
  graph.height = 1;
  return graph;
}

PixelGraph ConstantImageGraph(int width, int height, int conn8) {
  PixelFeatureGrid grid;
  grid.Allocate(width, height, 1);
  PixelGraph graph;
  graph.Build(grid, 1, conn8);
  return graph;
}

struct Outcome {
  std::vector<int> labels;
  int setCount;
  std::string printed;
};

Outcome Cluster(PixelGraph& graph, int kernelOff, double balanceLambda, int target) {
  VANTLazyGreedy clustering;
  testing::internal::CaptureStdout();
  clustering.resultSet =
      clustering.RunClustering(graph.nodeCount, graph, kernelOff, 5.0, balanceLambda, target);
  const std::string printed = testing::internal::GetCapturedStdout();
  return {ExtractLabels(*clustering.resultSet), clustering.resultSet->setCount, printed};
}

TEST(GainHeap, TiesKeepTheParentAndPreferTheLeftChild) {
  const std::vector<GraphEdge> edges = {
      {0, 0, 0, 1.0}, {1, 0, 0, 2.0}, {2, 0, 0, 2.0}, {3, 0, 0, 1.0}, {4, 0, 0, 2.0}};
  GainHeap heap(edges.data(), 5);
  heap.Heapify();
  // Slot 2 keeps its place over child 5 of equal gain; at the root the two
  // children of gain 2 tie and the left one rises, and the old root sinks.
  std::vector<int> order;
  for (int s = 1; s <= heap.size; ++s) order.push_back(heap.slots[s].a);
  EXPECT_EQ(order, (std::vector<int>{1, 4, 2, 3, 0}));
}

TEST(GainHeap, RefreshReportsWhetherTheStoredGainIsCurrent) {
  VANTDisjointSet sets(3);
  std::vector<double> loops = {0.25, 0.5, 0.25};
  std::vector<GraphEdge> edges = {{0, 1, 0.25, 0.0}, {1, 2, 0.25, 0.0}};
  GainHeap heap(edges.data(), 2);
  heap.Heapify();
  heap.disjointSet = &sets;
  heap.loopWeights = loops.data();
  heap.balanceWeight = 2.0;
  EXPECT_EQ(heap.RefreshGain(1), 0);  // stored 0 was stale
  const double fresh = heap.slots[1].gain;
  EXPECT_NE(fresh, 0.0);
  EXPECT_EQ(heap.RefreshGain(1), 1);  // the same inputs give the same bits
  EXPECT_EQ(heap.slots[1].gain, fresh);

  sets.Join(0, 1);
  EXPECT_EQ(heap.RefreshGain(1), 0);  // ends now share a set: gain 0
  EXPECT_EQ(heap.slots[1].gain, 0.0);
  EXPECT_EQ(heap.RefreshGain(1), 1);  // and a stored 0 then counts as current
}

TEST(VANTLazyGreedy, SmallChainsMergeToTheTargetWithoutMessage) {
  PixelGraph pair = Chain({3.0});
  const Outcome two = Cluster(pair, 0, 0.5, 1);
  EXPECT_EQ(two.labels, (std::vector<int>{0, 0}));
  EXPECT_EQ(two.printed, "");
  EXPECT_EQ(pair.edges[0].w, 0.5);

  PixelGraph line = ConstantImageGraph(5, 1, 0);
  const Outcome five = Cluster(line, 0, 0.5, 1);
  EXPECT_EQ(five.setCount, 1);
  EXPECT_EQ(five.labels, std::vector<int>(5, 0));
  EXPECT_EQ(five.printed, "");

  // Negative gains everywhere: still merged once on top.
  PixelGraph negative = Chain({1.0, 2.0, 1.0});
  const Outcome merged = Cluster(negative, 1, -50.0, 1);
  EXPECT_LT(negative.edges[1].gain, 0.0);
  EXPECT_EQ(merged.setCount, 1);
  EXPECT_EQ(merged.printed, "");
}

TEST(VANTLazyGreedy, TargetAtLeastNodeCountOnlyScoresTheEdges) {
  PixelGraph graph = ConstantImageGraph(3, 2, 1);
  const Outcome outcome = Cluster(graph, 0, 0.5, 6);
  EXPECT_EQ(outcome.labels, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  double weightSum = 0.0;
  for (int j = 0; j < graph.edgeCount; ++j) {
    weightSum += graph.edges[j].w;
    EXPECT_NE(graph.edges[j].gain, 0.0);
  }
  EXPECT_DOUBLE_EQ(weightSum, 0.5);
}

TEST(VANTLazyGreedy, AGraphGivenUpBuildsTheHeapInItsOwnEdgesAndMergesAlike) {
  PixelFeatureGrid grid;
  grid.Allocate(7, 5, 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) grid.Components(y, x, 1)[0] = (x * 5 + y * 3) % 4;
  for (int conn8 : {1, 0}) {
    PixelGraph kept;
    kept.Build(grid, 1, conn8);
    PixelGraph given;
    given.Build(grid, 1, conn8);
    const Outcome reference = Cluster(kept, 0, 0.5, 4);
    VANTLazyGreedy clustering;
    clustering.resultSet =
        clustering.RunClustering(given.nodeCount, std::move(given), 0, 5.0, 0.5, 4);
    EXPECT_EQ(ExtractLabels(*clustering.resultSet), reference.labels) << "conn8 " << conn8;
    EXPECT_EQ(given.edgeCount, 0);
    EXPECT_TRUE(given.edges.empty());
  }
}

TEST(VANTLazyGreedy, EqualGainsMergeInHeapOrder) {
  // Both edges of a constant 1×3 line have gain 0 (leaf ends, equal balance
  // weighted by a zero maximum entropy): the first edge is on top and merged,
  // node 1's id surviving.
  PixelGraph line = ConstantImageGraph(3, 1, 1);
  const Outcome outcome = Cluster(line, 0, 0.5, 2);
  EXPECT_EQ(outcome.labels, (std::vector<int>{0, 0, 1}));
}

TEST(VANTLazyGreedy, RunsOutOfEdgesAndSaysEmpty) {
  PixelGraph single = ConstantImageGraph(1, 1, 1);
  const Outcome alone = Cluster(single, 0, 0.5, 0);
  EXPECT_EQ(alone.labels, std::vector<int>{0});
  EXPECT_EQ(alone.printed, "Empty\n");

  PixelGraph connected = ConstantImageGraph(4, 3, 1);
  const Outcome all = Cluster(connected, 0, 0.5, -3);
  EXPECT_EQ(all.setCount, 1);
  EXPECT_EQ(all.labels, std::vector<int>(12, 0));
  EXPECT_EQ(all.printed, "Empty\n");
}

TEST(VANTLazyGreedy, ReevaluatedZeroGainDropsAnEdgeBetweenTwoSets) {
  // Normalised weights 3/32, 4/32, 2/32, 4/32, 3/32 (exact).  With a zero
  // balancing term the two inner edges merge first; the middle edge then
  // joins halves of equal size (balance 0) with an empty loop at either end
  // (entropy 0), is dropped, and the leaf edges (stored gain 0, current)
  // finish the halves before the heap runs out.
  PixelGraph graph = Chain({0.75, 1.0, 0.5, 1.0, 0.75});
  const Outcome outcome = Cluster(graph, 1, 0.0, 1);
  EXPECT_EQ(outcome.labels, (std::vector<int>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(outcome.setCount, 2);
  EXPECT_EQ(outcome.printed, "Empty\n");
}

}  // namespace
