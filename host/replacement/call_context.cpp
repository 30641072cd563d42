// libmx: the per-call context and the memory blocks that belong to a call.
#include "call_context.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace mexhost::detail {
namespace {
thread_local CallContext* currentCall = nullptr;
}

CallContext* CurrentCall() { return currentCall; }

void SetCurrentCall(CallContext* context) { currentCall = context; }

bool ConsumeAllocation(std::size_t bytes) {
  CallContext* call = currentCall;
  if (call == nullptr || call->hostDepth > 0) return true;
  if (bytes > call->limit.maxBlockBytes) return false;
  const long long index = call->allocations;
  if (call->limit.failAfter >= 0 && index >= call->limit.failAfter) {
    if (!call->limit.onlyThatOne) return false;
    if (index == call->limit.failAfter) {
      ++call->allocations;  // so that the next one is granted
      return false;
    }
  }
  ++call->allocations;
  return true;
}

void CountOwnBytes(long long bytes) {
  CallContext* call = currentCall;
  if (call == nullptr || call->hostDepth > 0) return;
  call->ownBytes += bytes;
  if (call->ownBytes > call->peakOwnBytes) call->peakOwnBytes = call->ownBytes;
}

void EndCall(const char* identifier, const std::string& message) {
  if (currentCall == nullptr) throw std::runtime_error(message);
  throw CallEnded{identifier, message};
}

}  // namespace mexhost::detail

using mexhost::detail::CallContext;
using mexhost::detail::CurrentCall;
using mexhost::detail::HostScope;

extern "C" {

// The host ends the call itself when a block cannot be had, so plug-ins
// never see a null block.
void* mxMalloc(size_t byteCount) {
  if (!mexhost::detail::ConsumeAllocation(byteCount))
    mexhost::detail::EndCall(mexhost::kOutOfMemoryId, "mxMalloc: out of memory");
  HostScope scope;
  void* block = std::malloc(byteCount == 0 ? 1 : byteCount);
  if (block == nullptr)
    mexhost::detail::EndCall(mexhost::kOutOfMemoryId, "mxMalloc: out of memory");
  if (CallContext* call = CurrentCall()) {
    try {
      call->blocks.insert(block);
    } catch (const std::bad_alloc&) {
      std::free(block);
      mexhost::detail::EndCall(mexhost::kOutOfMemoryId, "mxMalloc: out of memory");
    }
  }
  return block;
}

void mxFree(void* block) {
  if (block == nullptr) return;
  if (CallContext* call = CurrentCall()) call->blocks.erase(block);
  std::free(block);
}

}  // extern "C"
