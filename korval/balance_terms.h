// BalanceGain with the share and share term of the small set sizes worked out
// once: a re-evaluation then takes one logarithm for its balance term rather
// than three.  The kept values come from SizeShare and ShareTerm themselves,
// so every gain has the bits BalanceGain gives.
#ifndef KORVAL_BALANCE_TERMS_H
#define KORVAL_BALANCE_TERMS_H

#include <cstdint>
#include <vector>

class BalanceTerms {
 public:
  // Keeps nothing: every gain is computed in full.
  BalanceTerms() = default;
  // Keeps the sizes 1 … min(n, kMaxKeptSize) − 1 for n elements.
  explicit BalanceTerms(std::int32_t n);

  // BalanceGain(n, sizeA, sizeB), from kept terms where n is the count they
  // were kept for.
  double Gain(std::int32_t n, std::int32_t sizeA, std::int32_t sizeB) const;

  // Sets grow past this only in the last merges toward a few regions.
  static constexpr std::int32_t kMaxKeptSize = 1 << 14;

 private:
  struct Term {
    double share;
    double term;
  };
  Term TermOf(std::int32_t n, std::int32_t size) const;

  std::int32_t elementCount_ = 0;
  std::vector<Term> kept_;
};

#endif
