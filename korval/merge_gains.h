// The two terms that score a merge, and the one expression that combines
// them.  The lazy heap compares a re-evaluated gain with its stored value for
// exact equality, so every gain is formed through MergeGain and nowhere else,
// and every balance term from the share functions below.
#ifndef KORVAL_MERGE_GAINS_H
#define KORVAL_MERGE_GAINS_H

#include <cstdint>

#include "graph_edge.h"

// Change in bits of Σ −x·log2(x) at the edge's two end nodes when weight w
// moves out of both self-loops onto the edge; 0 when any term is NaN.
double EntropyGain(double w, double restA, double restB);
// 1 + the change in bits of the entropy of the set-size distribution when
// sets of sizeA and sizeB out of n elements merge.
double BalanceGain(std::int32_t n, std::int32_t sizeA, std::int32_t sizeB);
// balance × balanceWeight + entropy, rounded after each operation.
double MergeGain(double balance, double balanceWeight, double entropy);

// BalanceGain in parts: a set's share size / n, the share's own term
// ln(share)·share, and the gain from the shares and terms of the two sets
// (set of a first).  A term depends on one size only, so it may be kept per
// size; the gain is the same bits either way.
double SizeShare(std::int32_t size, std::int32_t n);
double ShareTerm(double share);
double BalanceGainOfShares(double shareA, double termA, double shareB, double termB);

// EntropyGain of accepting the edge given the current loop weights of its
// end nodes, with the rests taken as the loop weights less the edge's weight.
double EdgeEntropyGain(const GraphEdge& edge, const double* loopWeights);

#endif
