// Checks that every plug-in's tests make the same way: the call's own memory
// given back, each allocation failing in turn, and the interface version the
// 64-bit plug-ins declare.
#ifndef SPX_TEST_PLUGIN_CHECKS_H
#define SPX_TEST_PLUGIN_CHECKS_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mexhost.h"

// A call that succeeded freed every mxMalloc block it took and made no array
// it did not return: the host would release them, but the plug-in must not
// rely on that.
inline void ExpectNothingLeftToTheHost(const mexhost::CallResult& result) {
  EXPECT_EQ(result.blocksLeft, 0u) << "mxMalloc blocks not freed";
  EXPECT_EQ(result.arraysLeft, 0u) << "arrays made and not returned";
}

// Same class, shape and bytes.
inline void ExpectSameArray(const mxArray* actual, const mxArray* expected) {
  ASSERT_NE(actual, nullptr);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(mexhost::ClassIdOf(actual), mexhost::ClassIdOf(expected));
  EXPECT_EQ(mexhost::IsComplex(actual), mexhost::IsComplex(expected));
  ASSERT_EQ(mexhost::DimsOf(actual), mexhost::DimsOf(expected));
  const std::size_t bytes =
      mexhost::ElementCountOf(actual) * mexhost::ElementSize(mexhost::ClassIdOf(actual));
  if (bytes > 0) {
    EXPECT_EQ(std::memcmp(mexhost::RealDataOf(actual), mexhost::RealDataOf(expected), bytes), 0)
        << "the data differ";
  }
}

// Makes each allocation of the call fail in turn, from the first to the last
// one an unlimited call makes, once with every later allocation failing too
// and once with only that one failing: either way the call must end as the
// host's out-of-memory error with no output, never carry on without the
// memory.  Allowed exactly as many allocations as it needs, the call must
// give the unlimited call's outputs.  Returns that call.
inline mexhost::CallResult ExpectEveryAllocationFailureEndsTheCallCleanly(
    const mexhost::Plugin& plugin, int nlhs, const std::vector<const mxArray*>& inputs) {
  const mexhost::CallResult unlimited = plugin.Call(nlhs, inputs);
  EXPECT_TRUE(unlimited.ok()) << unlimited.errorId << ": " << unlimited.errorMessage;
  for (long long k = 0; k < unlimited.allocations; ++k) {
    for (bool onlyThatOne : {false, true}) {
      SCOPED_TRACE("allocation " + std::to_string(k) + (onlyThatOne ? " alone" : " on") + " fails");
      mexhost::AllocationLimit limit;
      limit.failAfter = k;
      limit.onlyThatOne = onlyThatOne;
      const mexhost::CallResult result = plugin.Call(nlhs, inputs, limit);
      EXPECT_TRUE(result.failed);
      EXPECT_EQ(result.errorId, mexhost::kOutOfMemoryId) << result.errorMessage;
      for (const mexhost::ArrayPtr& output : result.outputs) EXPECT_EQ(output, nullptr);
    }
  }
  mexhost::CallResult enough =
      plugin.Call(nlhs, inputs, mexhost::AllocationLimit{unlimited.allocations});
  EXPECT_TRUE(enough.ok()) << enough.errorId << ": " << enough.errorMessage;
  EXPECT_EQ(enough.allocations, unlimited.allocations);
  ExpectNothingLeftToTheHost(enough);
  EXPECT_EQ(enough.outputs.size(), unlimited.outputs.size());
  for (std::size_t i = 0; i < enough.outputs.size() && i < unlimited.outputs.size(); ++i) {
    SCOPED_TRACE("output " + std::to_string(i + 1));
    ExpectSameArray(enough.outputs[i].get(), unlimited.outputs[i].get());
  }
  return enough;
}

// The release and variant that MATLAB reads before it loads a 64-bit plug-in.
inline void ExpectRequiredInterfaceVersion(const mexhost::Plugin& plugin) {
  using VersionFunction = void (*)(unsigned int*, unsigned int*);
  const auto version =
      reinterpret_cast<VersionFunction>(plugin.Symbol("mexfilerequiredapiversion"));
  ASSERT_NE(version, nullptr) << plugin.path();
  unsigned int release = 0, variant = 99;
  version(&release, &variant);
  EXPECT_EQ(release, 131451u) << plugin.path();
  EXPECT_EQ(variant, 0u) << plugin.path();
}

#endif
