// What one fuzz target knows of its plug-in: which decoded calls it can
// afford to make, and what a successful call must have returned.
#ifndef SPX_FUZZ_PLUGIN_CONTRACT_H
#define SPX_FUZZ_PLUGIN_CONTRACT_H

#include <initializer_list>

#include "call_decoder.h"
#include "mexhost.h"

namespace spxfuzz {

// Backed pixels of a legal image stay below this, so that a call that is
// not refused still ends in milliseconds.
inline constexpr std::int64_t kLegalPixelBudget = 4096;

// Sizes at and beyond this cannot be held in the plug-ins' 32-bit arithmetic,
// so a call must be refused from the dimensions alone.
inline constexpr std::uint64_t kInt32Limit = 0x80000000u;

struct PluginContract {
  const char* name;
  // Identifiers besides the host's and "<name>:<mnemonic>" that errors may carry.
  std::initializer_list<const char*> otherErrorIds;
  // False for calls the harness cannot make faithfully: a legal input larger
  // than its backed storage (the plug-in may read all of it), or work beyond
  // the budget.
  bool (*affordable)(const FuzzCall& call);
  void (*checkSuccess)(const FuzzCall& call, const mexhost::CallResult& result);
};

extern const PluginContract kContract;

}  // namespace spxfuzz

#endif
