#include "merge_gains.h"

#include <cmath>

#include "libm_symbol_versions.h"

double EntropyGain(double w, double restA, double restB) {
  double s = std::log(w + restB) * (w + restB);
  s = s + std::log(w + restA) * (w + restA);
  s = s - std::log(restA) * restA;
  s = s - std::log(restB) * restB;
  s = s - std::log(w) * (w * 2.0);
  const double g = s / std::log(2.0);
  return std::isnan(g) ? 0.0 : g;
}

double SizeShare(std::int32_t size, std::int32_t n) {
  return static_cast<double>(size) / static_cast<double>(n);
}

double ShareTerm(double share) { return std::log(share) * share; }

double BalanceGainOfShares(double shareA, double termA, double shareB, double termB) {
  const double q = shareB + shareA;
  double t = termA;
  t = t - std::log(q) * q;
  t = t + termB;
  return t / std::log(2.0) + 1.0;
}

double BalanceGain(std::int32_t n, std::int32_t sizeA, std::int32_t sizeB) {
  const double pA = SizeShare(sizeA, n);
  const double pB = SizeShare(sizeB, n);
  return BalanceGainOfShares(pA, ShareTerm(pA), pB, ShareTerm(pB));
}

double MergeGain(double balance, double balanceWeight, double entropy) {
  return balance * balanceWeight + entropy;
}

double EdgeEntropyGain(const GraphEdge& edge, const double* loopWeights) {
  return EntropyGain(edge.w, loopWeights[edge.a] - edge.w, loopWeights[edge.b] - edge.w);
}
