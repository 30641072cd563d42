#include <cstddef>
#include <iostream>
#include <vector>

#include "edge_weights.h"
#include "gain_heap.h"
#include "merge_gains.h"
#include "vant_clustering.h"

namespace {

// balanceWeight scales the balancing term so that it is comparable with the
// largest entropy term; both maxima come from the graph before any merge.
double InitialGains(PixelGraph& graph, std::int32_t nodeCount, const VANTDisjointSet& sets,
                    const std::vector<double>& loopWeights, double balanceLambda) {
  const std::size_t edgeCount = static_cast<std::size_t>(graph.edgeCount);
  std::vector<double> entropy(edgeCount);
  std::vector<double> balance(edgeCount);
  double maxEntropy = 0.0;
  double maxBalance = 1e-20;
  for (std::size_t j = 0; j < edgeCount; ++j) {
    const GraphEdge& edge = graph.edges[j];
    entropy[j] = EdgeEntropyGain(edge, loopWeights.data());
    const std::int32_t ra = sets.Find(edge.a);
    const std::int32_t rb = sets.Find(edge.b);
    balance[j] = ra != rb ? BalanceGain(nodeCount, sets.setSize[static_cast<std::size_t>(ra)],
                                        sets.setSize[static_cast<std::size_t>(rb)])
                          : 0.0;
    if (entropy[j] > maxEntropy) maxEntropy = entropy[j];
    if (balance[j] > maxBalance) maxBalance = balance[j];
  }
  const double balanceWeight = (maxEntropy * balanceLambda) / maxBalance;
  for (std::size_t j = 0; j < edgeCount; ++j)
    graph.edges[j].gain = MergeGain(balance[j], balanceWeight, entropy[j]);
  return balanceWeight;
}

void DropTop(GainHeap& heap) {
  heap.slots[1] = heap.slots[static_cast<std::size_t>(heap.size)];
  --heap.size;
}

}  // namespace

std::unique_ptr<VANTDisjointSet> VANTLazyGreedy::RunClustering(
    std::int32_t nodeCount, PixelGraph& graph, std::int32_t kernelOff, double kernelSigma,
    double balanceLambda, std::int32_t targetCount) {
  auto sets = std::make_unique<VANTDisjointSet>(nodeCount);

  ComputeSimilarities(graph, kernelSigma, kernelOff);
  std::vector<double> loopWeights = ComputeLoopWeights(nodeCount, graph);
  const double total = SumValues(loopWeights.data(), nodeCount);
  NormalizeWeights(graph, loopWeights, total);

  const double balanceWeight = InitialGains(graph, nodeCount, *sets, loopWeights, balanceLambda);

  GainHeap heap(graph.edges.data(), graph.edgeCount);
  heap.Heapify();
  heap.disjointSet = sets.get();
  heap.loopWeights = loopWeights.data();
  heap.balanceWeight = balanceWeight;

  std::int32_t setCount = nodeCount;
  while (setCount > targetCount) {
    if (heap.size == 0) {
      std::cout << "Empty" << std::endl;
      break;
    }
    // The top is current: either fresh from Heapify or just confirmed below.
    const GraphEdge top = heap.slots[1];
    DropTop(heap);
    heap.SiftDown(1);
    const std::int32_t ra = sets->Find(top.a);
    const std::int32_t rb = sets->Find(top.b);
    if (ra != rb) {
      sets->Join(ra, rb);
      --setCount;
      loopWeights[static_cast<std::size_t>(top.a)] -= top.w;
      loopWeights[static_cast<std::size_t>(top.b)] -= top.w;
    }
    while (heap.size > 0 && heap.RefreshGain(1) == 0) {
      if (heap.slots[1].gain == 0.0) DropTop(heap);
      heap.SiftDown(1);
    }
  }
  return sets;
}
