// Routes every operator new of the test process, the loaded plug-ins'
// included, through the replacement host's allocation limit, so that a test
// can make the k-th allocation of a call fail and watch the plug-in unwind,
// and counts the bytes a call's plug-in holds, for the peak of its own memory.
#include <malloc.h>

#include <cstdlib>
#include <new>

#include "call_context.h"

namespace {

long long BlockBytes(void* block) {
#if defined(_WIN32)
  return static_cast<long long>(_msize(block));
#else
  return static_cast<long long>(malloc_usable_size(block));
#endif
}

void* Allocate(std::size_t bytes) {
  if (!mexhost::detail::ConsumeAllocation(bytes)) return nullptr;
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block != nullptr) mexhost::detail::CountOwnBytes(BlockBytes(block));
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  mexhost::detail::CountOwnBytes(-BlockBytes(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t bytes) {
  void* block = Allocate(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* operator new[](std::size_t bytes) {
  void* block = Allocate(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
