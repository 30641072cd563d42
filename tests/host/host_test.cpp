// The replacement host itself: arrays, calls, errors, memory and threads.
#include <gtest/gtest.h>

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

TEST(HostArrays, ScalarOfEveryClassIsItsFirstElement) {
  EXPECT_EQ(mxGetScalar(mexhost::MakeArray<std::int32_t>({1, 2}, {-7, 9}).get()), -7.0);
  EXPECT_EQ(mxGetScalar(mexhost::MakeArray<std::uint8_t>({1, 1}, {200}).get()), 200.0);
  EXPECT_EQ(mxGetScalar(mexhost::MakeArray<float>({1, 1}, {2.5f}).get()), 2.5);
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
