// Turns the graph's feature distances into normalised similarities and
// per-node self-loop weights.
#ifndef KORVAL_EDGE_WEIGHTS_H
#define KORVAL_EDGE_WEIGHTS_H

#include <cstdint>
#include <vector>

#include "pixel_graph.h"

// Applies the Gaussian kernel unless kernelOff is nonzero, in which case the
// weights are taken as similarities already.
void ComputeSimilarities(PixelGraph& graph, double kernelSigma, std::int32_t kernelOff);
// w ← exp(−(w·w) / (2σ²)) for every edge.
void ApplyGaussianKernel(PixelGraph& graph, double sigma);
// Entry i is the sum of the weights of the edges incident to node i.
std::vector<double> ComputeLoopWeights(std::int32_t nodeCount, const PixelGraph& graph);
double SumValues(const double* values, std::int32_t count);
// Divides every edge weight and the graph's nodeCount loop weights by total.
void NormalizeWeights(PixelGraph& graph, std::vector<double>& loopWeights, double total);

#endif
