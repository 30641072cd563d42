// What the module's allocator holds, so that callers (and the tests) can see
// that every call gives back all it took.
#include <malloc.h>

#include <cstddef>

extern "C" std::size_t spx_heap_bytes_in_use() { return mallinfo().uordblks; }
