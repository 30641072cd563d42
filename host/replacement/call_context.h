// Per-call state of the replacement host.  Every call of a plug-in runs with
// its own context on the calling thread, so calls on different threads share
// nothing: printed text, error, memory blocks and arrays made are the call's.
#ifndef MEXHOST_CALL_CONTEXT_H
#define MEXHOST_CALL_CONTEXT_H

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "mexhost.h"

namespace mexhost::detail {

// Thrown by the host's error operations; unwinds the plug-in up to the call.
struct CallEnded {
  std::string identifier;
  std::string message;
};

struct CallContext {
  std::string printed;
  std::unordered_set<void*> blocks;  // mxMalloc blocks not yet freed
  std::vector<mxArray*> created;     // arrays made during the call
  AllocationLimit limit;
  long long allocations = 0;
  long long ownBytes = 0;      // held by the plug-in's own operator new now
  long long peakOwnBytes = 0;  // and at most during the call
  int hostDepth = 0;  // >0 while host code runs: its own allocations are not counted
};

CallContext* CurrentCall();
void SetCurrentCall(CallContext* context);

// Counts one allocation of `bytes` against the current call's limit; false
// when the limit says it must fail.  Always true outside a call and while
// host code runs.
bool ConsumeAllocation(std::size_t bytes);

// Records that the plug-in's own operator new took a block of `bytes`
// (negative: gave one back) during the current call.  Ignored outside a call
// and while host code runs.
void CountOwnBytes(long long bytes);

// Ends the current call with an error.  Outside a call it throws
// std::runtime_error, so that a program using the host directly hears of it.
[[noreturn]] void EndCall(const char* identifier, const std::string& message);

// Marks host code: allocations the host makes for itself are not the
// plug-in's and must neither count nor fail.
class HostScope {
 public:
  HostScope() : context_(CurrentCall()) {
    if (context_ != nullptr) ++context_->hostDepth;
  }
  ~HostScope() {
    if (context_ != nullptr) --context_->hostDepth;
  }
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;

 private:
  CallContext* context_;
};

}  // namespace mexhost::detail

#endif
