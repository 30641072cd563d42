// What every fuzzed call must end in, whatever its arguments: either outputs
// of the promised class and shape, or an error with a message and an
// identifier from the project's closed list.  A violation aborts, so that
// the fuzzer keeps the input that caused it.
#ifndef SPX_FUZZ_CALL_CHECKS_H
#define SPX_FUZZ_CALL_CHECKS_H

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "call_decoder.h"
#include "mexhost.h"

namespace spxfuzz {

[[noreturn]] void Violation(const char* plugin, const std::string& what);

// An error needs a message; its identifier is empty (mexErrMsgTxt), the
// host's out-of-memory one, "<plugin>:<mnemonic>" or one of `alsoAllowed`.
// Outputs must not survive a failed call.
void CheckFailure(const char* plugin, const mexhost::CallResult& result,
                  std::initializer_list<const char*> alsoAllowed = {});

// Output `slot` exists and is a real rows x cols array of the class.
const mxArray* CheckOutput(const char* plugin, const mexhost::CallResult& result, std::size_t slot,
                           mxClassID classId, std::size_t rows, std::size_t cols);

// Slots from `first` on are empty.
void CheckNoOutputsFrom(const char* plugin, const mexhost::CallResult& result, std::size_t first);

std::string DescribeCall(const FuzzCall& call);

// The plug-in file built next to the fuzz targets, loaded once per process.
const mexhost::Plugin& LoadedPlugin(const char* name);

}  // namespace spxfuzz

#endif
