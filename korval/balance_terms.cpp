#include "balance_terms.h"

#include <algorithm>
#include <cstddef>

#include "merge_gains.h"

BalanceTerms::BalanceTerms(std::int32_t n) : elementCount_(n) {
  const std::int32_t kept = std::max(0, std::min(n, kMaxKeptSize));
  kept_.resize(static_cast<std::size_t>(kept));
  for (std::int32_t size = 1; size < kept; ++size) {
    const double share = SizeShare(size, n);
    kept_[static_cast<std::size_t>(size)] = Term{share, ShareTerm(share)};
  }
}

BalanceTerms::Term BalanceTerms::TermOf(std::int32_t n, std::int32_t size) const {
  if (n == elementCount_ && size > 0 && static_cast<std::size_t>(size) < kept_.size())
    return kept_[static_cast<std::size_t>(size)];
  const double share = SizeShare(size, n);
  return Term{share, ShareTerm(share)};
}

double BalanceTerms::Gain(std::int32_t n, std::int32_t sizeA, std::int32_t sizeB) const {
  const Term a = TermOf(n, sizeA);
  const Term b = TermOf(n, sizeB);
  return BalanceGainOfShares(a.share, a.term, b.share, b.term);
}
