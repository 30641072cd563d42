// The replacement host itself: arrays, calls, errors, memory and threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "mexhost.h"

using mexhost::ArrayPtr;
using mexhost::MakeScalar;
using mexhost::Plugin;

namespace {

const std::string kProbe = std::string(PROBE_DIR) + "/probe" SPX_MEX_SUFFIX;

mexhost::CallResult CallProbe(int mode, double value, int nlhs = 1,
                              const mexhost::AllocationLimit& limit = {}) {
  static const Plugin probe(kProbe);
  std::vector<ArrayPtr> inputs;
  inputs.push_back(MakeScalar(mode));
  inputs.push_back(MakeScalar(value));
  return probe.Call(nlhs, inputs, limit);
}

TEST(HostArrays, DropTrailingSingletonsAndReportBothDimensionGenerations) {
  ArrayPtr a = mexhost::MakeArray(mxUINT8_CLASS, {4, 5, 1, 1});
  EXPECT_EQ(mexhost::DimsOf(a.get()), (std::vector<std::size_t>{4, 5}));
  EXPECT_EQ(mxGetNumberOfDimensions_700(a.get()), 2);
  EXPECT_EQ(mxGetNumberOfDimensions_730(a.get()), 2u);

  ArrayPtr b = mexhost::MakeArray(mxDOUBLE_CLASS, {2, 1, 3, 1});
  ASSERT_EQ(mxGetNumberOfDimensions_700(b.get()), 3);
  EXPECT_EQ(mxGetDimensions_700(b.get())[2], 3);
  EXPECT_EQ(mxGetDimensions_730(b.get())[1], 1u);

  EXPECT_EQ(mexhost::DimsOf(mexhost::MakeArray(mxDOUBLE_CLASS, {7}).get()),
            (std::vector<std::size_t>{7, 1}));
  EXPECT_EQ(mexhost::ElementCountOf(mexhost::MakeEmpty().get()), 0u);
  EXPECT_EQ(mexhost::RealDataOf(mexhost::MakeEmpty().get()), nullptr);
}

TEST(HostArrays, KeepColumnMajorDataAndSeparateImaginaryParts) {
  std::vector<double> re{1, 2, 3, 4, 5, 6}, im{-1, -2, -3, -4, -5, -6};
  ArrayPtr a = mexhost::MakeArray<double>({2, 3}, re, &im);
  EXPECT_TRUE(mexhost::IsComplex(a.get()));
  EXPECT_TRUE(mxIsDouble(a.get()));
  EXPECT_EQ(mxGetPr(a.get())[3], 4.0);
  EXPECT_EQ(static_cast<const double*>(mexhost::ImagDataOf(a.get()))[5], -6.0);
  EXPECT_EQ(mexhost::ValuesOf<double>(a.get()), re);
  EXPECT_THROW(mexhost::ValuesOf<int>(a.get()), std::invalid_argument);
  EXPECT_THROW(mexhost::MakeArray<double>({2, 2}, re), std::invalid_argument);
}

// A 1 x 2 array of the class: the second element shows a read of the wrong
// width, the first's sign a read of the wrong signedness.
template <typename T>
void ExpectReadAsItsClass(mxClassID classId, T first, T second) {
  SCOPED_TRACE(mexhost::ClassName(classId));
  const ArrayPtr array = mexhost::MakeArray<T>({1, 2}, {first, second});
  EXPECT_EQ(mxGetClassID(array.get()), classId);
  EXPECT_EQ(mxIsDouble(array.get()), classId == mxDOUBLE_CLASS);
  EXPECT_EQ(mexhost::ElementSize(classId), sizeof(T));
  EXPECT_EQ(mxGetScalar(array.get()), static_cast<double>(first));
  const T* data = static_cast<const T*>(mxGetData(array.get()));
  EXPECT_EQ(data[0], first);
  EXPECT_EQ(data[1], second);
  EXPECT_EQ(mexhost::ValuesOf<T>(array.get()), (std::vector<T>{first, second}));
}

// char and logical have no C++ type of their own; their storage is uint16
// and one byte per element.
template <typename Storage>
void ExpectReadAsItsStorage(mxClassID classId, Storage first, Storage second) {
  SCOPED_TRACE(mexhost::ClassName(classId));
  const ArrayPtr array = mexhost::MakeArray(classId, {1, 2});
  EXPECT_EQ(mexhost::ElementSize(classId), sizeof(Storage));
  auto* data = static_cast<Storage*>(mxGetData(array.get()));
  data[0] = first;
  data[1] = second;
  EXPECT_EQ(mxGetClassID(array.get()), classId);
  EXPECT_FALSE(mxIsDouble(array.get()));
  EXPECT_EQ(mxGetScalar(array.get()), static_cast<double>(first));
}

TEST(HostArrays, ScalarAndDataOfEveryClassAreItsElements) {
  ExpectReadAsItsClass<double>(mxDOUBLE_CLASS, -0.125, 3.0);
  ExpectReadAsItsClass<float>(mxSINGLE_CLASS, 2.5f, -1.0f);
  ExpectReadAsItsClass<std::int8_t>(mxINT8_CLASS, -100, 7);
  ExpectReadAsItsClass<std::uint8_t>(mxUINT8_CLASS, 200, 1);
  ExpectReadAsItsClass<std::int16_t>(mxINT16_CLASS, -30000, 3);
  ExpectReadAsItsClass<std::uint16_t>(mxUINT16_CLASS, 60000, 2);
  ExpectReadAsItsClass<std::int32_t>(mxINT32_CLASS, -7, 9);
  ExpectReadAsItsClass<std::uint32_t>(mxUINT32_CLASS, 4000000000u, 5);
  ExpectReadAsItsClass<std::int64_t>(mxINT64_CLASS, -9007199254740991, 4);
  ExpectReadAsItsClass<std::uint64_t>(mxUINT64_CLASS, 18446744073709549568u, 6);
  ExpectReadAsItsStorage<std::uint16_t>(mxCHAR_CLASS, 50000, 65);
  ExpectReadAsItsStorage<std::uint8_t>(mxLOGICAL_CLASS, 1, 1);
  EXPECT_EQ(mxGetScalar(mexhost::MakeEmpty().get()), 0.0);
}

TEST(HostArrays, UnbackedArraysClaimTheirShapeWithoutTheStorage) {
  ArrayPtr huge = mexhost::MakeUnbackedArray(mxUINT8_CLASS, {100000, 100000, 3}, 4);
  EXPECT_EQ(mxGetDimensions_730(huge.get())[0], 100000u);
  EXPECT_EQ(mexhost::ElementCountOf(huge.get()), 30000000000u);
  EXPECT_EQ(mexhost::ValuesOf<std::uint8_t>(huge.get()).size(), 4u);
}

TEST(HostCalls, ReturnOutputsThatOutliveTheCallAndCaptureWhatWasPrinted) {
  mexhost::CallResult result = CallProbe(1, 21);
  ASSERT_TRUE(result.ok()) << result.errorMessage;
  EXPECT_EQ(result.printed, "value=21\n");
  ASSERT_EQ(result.outputs.size(), 1u);
  EXPECT_EQ(mexhost::ValuesOf<double>(result.outputs[0].get()), std::vector<double>{42});

  // nlhs 0 still gives the one slot the host always provides.
  EXPECT_EQ(CallProbe(1, 1, 0).outputs.size(), 1u);
  EXPECT_EQ(CallProbe(1, 1, 3).outputs.size(), 3u);
}

TEST(HostCalls, ErrorsEndTheCallWithTheirIdentifierAndDropEverythingItMade) {
  struct Case {
    int mode;
    const char* id;
    const char* message;
  };
  for (const Case& c : {Case{2, "probe:fail", "failed with 7"}, Case{7, "", "plain"},
                        Case{3, mexhost::kOutOfMemoryId, "Out of memory."},
                        Case{4, mexhost::kExceptionId, "unexpected exception: boom"}}) {
    mexhost::CallResult result = CallProbe(c.mode, 0);
    EXPECT_TRUE(result.failed) << c.mode;
    EXPECT_EQ(result.errorId, c.id) << c.mode;
    EXPECT_EQ(result.errorMessage, c.message) << c.mode;
    ASSERT_EQ(result.outputs.size(), 1u);
    EXPECT_EQ(result.outputs[0], nullptr);
  }
}

TEST(HostCalls, InputHandedBackIsCopiedAndDroppedArraysAreFreed) {
  mexhost::CallResult result = CallProbe(6, 5);
  ASSERT_TRUE(result.ok()) << result.errorMessage;
  EXPECT_EQ(mexhost::ValuesOf<double>(result.outputs[0].get()), std::vector<double>{5});
}

TEST(HostCalls, CountWhatTheCallLeftForTheHostToRelease) {
  struct Case {
    int mode;
    double value;
    std::size_t blocks, arrays;
  };
  for (const Case& c : {Case{1, 21, 0, 0}, Case{2, 0, 2, 1}, Case{5, 10, 10, 0}, Case{6, 5, 0, 1}}) {
    const mexhost::CallResult result = CallProbe(c.mode, c.value);
    EXPECT_EQ(result.blocksLeft, c.blocks) << "mode " << c.mode;
    EXPECT_EQ(result.arraysLeft, c.arrays) << "mode " << c.mode;
  }
}

TEST(HostCalls, AllocationLimitFailsTheChosenAllocation) {
  // Ten blocks, one vector and one output: twelve allocations in all.
  mexhost::CallResult unlimited = CallProbe(5, 10);
  ASSERT_TRUE(unlimited.ok());
  EXPECT_EQ(unlimited.allocations, 12);
  for (long long k : {0LL, 5LL, 10LL, 11LL}) {
    mexhost::CallResult limited = CallProbe(5, 10, 1, {k});
    EXPECT_TRUE(limited.failed) << k;
    EXPECT_EQ(limited.errorId, mexhost::kOutOfMemoryId) << k;
  }
  EXPECT_TRUE(CallProbe(5, 10, 1, {12}).ok());
  mexhost::AllocationLimit small;
  small.maxBlockBytes = 8;
  EXPECT_TRUE(CallProbe(5, 1, 1, small).failed);
  // An output array is a block of its own: 8 bytes for a 1 × 1 double.
  EXPECT_TRUE(CallProbe(1, 1, 1, small).ok());
  small.maxBlockBytes = 7;
  EXPECT_EQ(CallProbe(1, 1, 1, small).errorId, mexhost::kOutOfMemoryId);

  // The vector fails, then the output: with onlyThatOne the output is granted.
  mexhost::AllocationLimit first;
  first.failAfter = 0;
  EXPECT_TRUE(CallProbe(8, 3, 1, first).failed);
  first.onlyThatOne = true;
  const mexhost::CallResult carriedOn = CallProbe(8, 3, 1, first);
  ASSERT_TRUE(carriedOn.ok()) << carriedOn.errorMessage;
  EXPECT_EQ(mexhost::ValuesOf<double>(carriedOn.outputs[0].get()), std::vector<double>{3});
  EXPECT_EQ(carriedOn.allocations, 2);
}

TEST(HostCalls, ConcurrentCallsKeepTheirOwnTextErrorsAndOutputs) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 200;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      for (int i = 0; i < kCalls; ++i) {
        const double value = t * 1000 + i;
        if ((i + t) % 3 == 0) {
          mexhost::CallResult failed = CallProbe(2, value);
          if (!failed.failed || failed.errorId != "probe:fail" || !failed.printed.empty())
            ++mismatches[t];
          continue;
        }
        mexhost::CallResult result = CallProbe(1, value);
        if (!result.ok() || result.printed != "value=" + std::to_string(static_cast<int>(value)) + "\n" ||
            mexhost::ValuesOf<double>(result.outputs[0].get())[0] != 2 * value)
          ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(HostLoading, RefusesFilesThatAreMissingOrHaveNoEntry) {
  try {
    Plugin missing("/nonexistent/plugin.mexa64");
    FAIL() << "loaded a missing file";
  } catch (const mexhost::LoadError& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/plugin.mexa64"), std::string::npos);
  }
  try {
    Plugin noEntry(std::string(PROBE_DIR) + "/no_entry" SPX_MEX_SUFFIX);
    FAIL() << "loaded a file without mexFunction";
  } catch (const mexhost::LoadError& error) {
    EXPECT_NE(std::string(error.what()).find("does not export mexFunction"), std::string::npos);
  }
}

TEST(HostOutsideACall, ErrorsBecomeExceptionsAndBlocksArePlainMemory) {
  EXPECT_THROW(mexErrMsgTxt("outside"), std::runtime_error);
  void* block = mxMalloc(32);
  ASSERT_NE(block, nullptr);
  mxFree(block);
}

}  // namespace
