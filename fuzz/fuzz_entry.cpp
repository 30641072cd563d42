// libFuzzer's entry, shared by the fuzz targets: decode, call the plug-in
// through the replacement host, hold the outcome to the contract.  With
// SPX_FUZZ_DESCRIBE set, each call's arguments are printed before it runs,
// which turns a crashing input into a readable argument list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "call_checks.h"
#include "call_decoder.h"
#include "plugin_contract.h"

// Loading the plug-in file here keeps its one-time allocations out of the
// first input's leak accounting.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spxfuzz::LoadedPlugin(spxfuzz::kContract.name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace spxfuzz;
  static const bool describe = std::getenv("SPX_FUZZ_DESCRIBE") != nullptr;
  const mexhost::Plugin& plugin = LoadedPlugin(kContract.name);
  const FuzzCall call = DecodeCall(data, size);
  if (!kContract.affordable(call)) {
    if (describe) std::fprintf(stderr, "skipped (beyond what the harness can back):\n");
    if (describe) std::fprintf(stderr, "%s\n", DescribeCall(call).c_str());
    return -1;  // kept out of the corpus
  }
  if (describe) std::fprintf(stderr, "%s call: %s\n", kContract.name, DescribeCall(call).c_str());
  const mexhost::CallResult result = plugin.Call(call.nlhs, call.Handles(), call.limit);
  if (describe)
    std::fprintf(stderr, "  -> %s %s %s\n", result.failed ? "error" : "ok", result.errorId.c_str(),
                 result.errorMessage.c_str());
  if (result.failed)
    CheckFailure(kContract.name, result, kContract.otherErrorIds);
  else
    kContract.checkSuccess(call, result);
  return 0;
}
