// The replacement host's C++ interface for callers: tests, benchmarks and the
// command-line tool build input arrays, load a plug-in file and call it the
// way MATLAB does, then read back outputs, printed text and errors.
#ifndef MEXHOST_H
#define MEXHOST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mex_binding.h"

namespace mexhost {

struct ArrayDeleter {
  void operator()(mxArray* array) const noexcept;
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

// A zero-filled numeric array.  Trailing singleton dimensions beyond the
// second are dropped, as the host does; fewer than two are padded with 1
// ({n} is n × 1, {} is 1 × 1).
ArrayPtr MakeArray(mxClassID classId, const std::vector<std::size_t>& dims,
                   mxComplexity complexity = mxREAL);

// An array whose dimension list claims `dims` while only `backedElements`
// elements of storage exist behind its data pointers.  Fuzzing uses it to
// present huge shapes cheaply: a plug-in that reads past the backed part is
// caught by the sanitizers instead of needing gigabytes.
ArrayPtr MakeUnbackedArray(mxClassID classId, const std::vector<std::size_t>& dims,
                           std::size_t backedElements, mxComplexity complexity = mxREAL);

template <typename T>
struct ClassOf;
template <> struct ClassOf<double> { static constexpr mxClassID value = mxDOUBLE_CLASS; };
template <> struct ClassOf<float> { static constexpr mxClassID value = mxSINGLE_CLASS; };
template <> struct ClassOf<std::int8_t> { static constexpr mxClassID value = mxINT8_CLASS; };
template <> struct ClassOf<std::uint8_t> { static constexpr mxClassID value = mxUINT8_CLASS; };
template <> struct ClassOf<std::int16_t> { static constexpr mxClassID value = mxINT16_CLASS; };
template <> struct ClassOf<std::uint16_t> { static constexpr mxClassID value = mxUINT16_CLASS; };
template <> struct ClassOf<std::int32_t> { static constexpr mxClassID value = mxINT32_CLASS; };
template <> struct ClassOf<std::uint32_t> { static constexpr mxClassID value = mxUINT32_CLASS; };
template <> struct ClassOf<std::int64_t> { static constexpr mxClassID value = mxINT64_CLASS; };
template <> struct ClassOf<std::uint64_t> { static constexpr mxClassID value = mxUINT64_CLASS; };

// Bytes per element of a class (its real part); 0 for classes without data.
std::size_t ElementSize(mxClassID classId);
const char* ClassName(mxClassID classId);

// Copies `columnMajor` (and `imaginary`, when given) into a new array.
// The element counts must match the dimensions.
template <typename T>
ArrayPtr MakeArray(const std::vector<std::size_t>& dims, const std::vector<T>& columnMajor,
                   const std::vector<T>* imaginary = nullptr);

ArrayPtr MakeScalar(double value);
// A 0 × 0 double array, as `[]` is in MATLAB.
ArrayPtr MakeEmpty();

// Introspection, for outputs and inputs alike.
mxClassID ClassIdOf(const mxArray* array);
bool IsComplex(const mxArray* array);
std::vector<std::size_t> DimsOf(const mxArray* array);
std::size_t ElementCountOf(const mxArray* array);
const void* RealDataOf(const mxArray* array);
const void* ImagDataOf(const mxArray* array);  // null for real arrays

// The real part as a vector of T; throws std::invalid_argument when the
// array's class is not T's.
template <typename T>
std::vector<T> ValuesOf(const mxArray* array);

// Limits on what one call may allocate, for tests of the out-of-memory
// paths.  They cover mxMalloc and, where the calling program links the
// allocation hook (tests/support), the plug-in's own operator new.
struct AllocationLimit {
  // Allocations that succeed before every later one fails; negative: no limit.
  long long failAfter = -1;
  // With failAfter: only that one allocation fails and the later ones succeed
  // again, as when memory is short for a moment; a plug-in that carries on
  // after a failed allocation then shows it.
  bool onlyThatOne = false;
  // A single request larger than this fails.
  std::size_t maxBlockBytes = SIZE_MAX;
};

struct CallResult {
  std::vector<ArrayPtr> outputs;  // max(nlhs, 1) slots; null where none was stored
  std::string printed;            // everything mexPrintf wrote during the call
  bool failed = false;
  std::string errorId;            // empty for errors raised without identifier
  std::string errorMessage;
  long long allocations = 0;      // allocations counted against the limit
  // The most bytes the plug-in's own operator new held at once during the
  // call, where the calling program links the allocation hook (tests/support).
  long long peakOwnBytes = 0;
  // What the call made and neither freed nor returned: mxMalloc blocks
  // without their mxFree, and arrays not stored in an output slot.  The host
  // releases both when the call ends, as MATLAB does; a plug-in that frees its
  // own working memory leaves none behind a call that succeeds.
  std::size_t blocksLeft = 0;
  std::size_t arraysLeft = 0;

  bool ok() const { return !failed; }
};

// Identifiers the host itself uses when a call ends without the plug-in
// raising an error of its own.
inline constexpr const char* kOutOfMemoryId = "mexhost:outOfMemory";
inline constexpr const char* kExceptionId = "mexhost:exception";

class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A loaded plug-in file.  Calls on different threads run independently:
// every call has its own printed text, error state and memory blocks.
class Plugin {
 public:
  // Loads the file as the host does (dlopen, then resolve mexFunction).
  // Throws LoadError naming the file and the reason.
  explicit Plugin(const std::string& path);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  Plugin(Plugin&& other) noexcept;
  Plugin& operator=(Plugin&& other) noexcept;

  CallResult Call(int nlhs, const std::vector<const mxArray*>& inputs,
                  const AllocationLimit& limit = {}) const;
  CallResult Call(int nlhs, const std::vector<ArrayPtr>& inputs,
                  const AllocationLimit& limit = {}) const;

  const std::string& path() const { return path_; }
  // The address of an exported symbol, or null.
  void* Symbol(const char* name) const;

 private:
  std::string path_;
  void* handle_ = nullptr;
  using Entry = void (*)(int, mxArray**, int, const mxArray**);
  Entry entry_ = nullptr;
};

}  // namespace mexhost

#endif
