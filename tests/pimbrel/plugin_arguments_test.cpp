// The plug-in file called as the host calls it: argument checks, refusals and
// the shapes of the outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mexhost.h"
#include "pimbrel_fixtures.h"
#include "plugin_checks.h"
#include "plugin_path.h"

namespace {

using mexhost::ArrayPtr;
using mexhost::MakeScalar;

const mexhost::Plugin& Pimbrel() {
  static const mexhost::Plugin plugin(PluginPath("pimbrel"));
  return plugin;
}

ArrayPtr SmallImage() {
  return ImageArray(SyntheticImage(6, 5, 3, [](int y, int x, int c) {
    return static_cast<std::uint8_t>(40 * y + 7 * x + c);
  }));
}

struct Refusal {
  const char* name;
  int nlhs;
  std::vector<std::function<ArrayPtr()>> inputs;
  std::string errorId;
  std::string messageStart;
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, EndTheCallBeforeAnythingIsPrintedOrReturned) {
  const Refusal& c = GetParam();
  std::vector<ArrayPtr> inputs;
  for (const auto& make : c.inputs) inputs.push_back(make());
  const mexhost::CallResult result = Pimbrel().Call(c.nlhs, inputs);
  ASSERT_TRUE(result.failed);
  EXPECT_EQ(result.errorId, c.errorId);
  EXPECT_EQ(result.errorMessage.rfind(c.messageStart, 0), 0u) << result.errorMessage;
  EXPECT_EQ(result.printed, "");
  for (const ArrayPtr& output : result.outputs) EXPECT_EQ(output, nullptr);
}

ArrayPtr Count() { return MakeScalar(10); }
ArrayPtr Weight() { return MakeScalar(5); }
ArrayPtr Empty() { return mexhost::MakeEmpty(); }
ArrayPtr OfClass(mxClassID classId) { return mexhost::MakeArray(classId, {5, 6, 3}); }
ArrayPtr Unbacked(std::vector<std::size_t> dims) {
  return mexhost::MakeUnbackedArray(mxUINT8_CLASS, dims, 0);
}

const char* const kTooFew = "At least one argument is required.";
const char* const kTooMany = "Too many input arguments.";
const char* const kOutputs =
    "Two outputs required, a labels and the number of labels, i.e superpixels.";

INSTANTIATE_TEST_SUITE_P(
    , Refusals,
    ::testing::Values(
        Refusal{"NoInputs", 2, {}, "", kTooFew},
        Refusal{"NoInputsOneOutput", 1, {}, "", kTooFew},
        Refusal{"FourInputs", 2, {SmallImage, Count, Weight, Weight}, "", kTooMany},
        Refusal{"FourInputsOneOutput", 1, {SmallImage, Count, Weight, Weight}, "", kTooMany},
        Refusal{"OneOutput", 1, {SmallImage, Count, Weight}, "BRAX:nlhs", kOutputs},
        Refusal{"NoOutput", 0, {SmallImage, Count, Weight}, "BRAX:nlhs", kOutputs},
        Refusal{"ThreeOutputs", 3, {SmallImage, Count, Weight}, "BRAX:nlhs", kOutputs},
        Refusal{"OneInputOneOutput", 1, {SmallImage}, "BRAX:nlhs", kOutputs},
        Refusal{"OneInput", 2, {SmallImage}, "pimbrel:nargin", "Three inputs are required"},
        Refusal{"TwoInputs", 2, {SmallImage, Count}, "pimbrel:nargin",
                "Three inputs are required"},
        Refusal{"DoubleImage", 2, {[] { return OfClass(mxDOUBLE_CLASS); }, Count, Weight},
                "pimbrel:type", "The image must be an 8-bit array (uint8); found class double"},
        Refusal{"Int32Image", 2, {[] { return OfClass(mxINT32_CLASS); }, Count, Weight},
                "pimbrel:type", "The image must be an 8-bit array (uint8); found class int32"},
        Refusal{"Uint16Image", 2, {[] { return OfClass(mxUINT16_CLASS); }, Count, Weight},
                "pimbrel:type", "The image must be an 8-bit array (uint8); found class uint16"},
        Refusal{"CharImage", 2, {[] { return OfClass(mxCHAR_CLASS); }, Count, Weight},
                "pimbrel:type", "The image must be an 8-bit array (uint8); found class char"},
        Refusal{"CellImage", 2, {[] { return OfClass(mxCELL_CLASS); }, Count, Weight},
                "pimbrel:type", "The image must be an 8-bit array (uint8); found class cell"},
        Refusal{"FourDimensions", 2,
                {[] { return mexhost::MakeArray(mxUINT8_CLASS, {4, 4, 3, 2}); }, Count, Weight},
                "pimbrel:size", "The image must be height x width or height x width x channels; "
                                "found 4 dimensions."},
        Refusal{"TallerThanPacking", 2, {[] { return Unbacked({65537, 1}); }, Count, Weight},
                "pimbrel:tooLarge", "The image is 65537 x 1 pixels"},
        Refusal{"WiderThanPacking", 2, {[] { return Unbacked({1, 65537}); }, Count, Weight},
                "pimbrel:tooLarge", "The image is 1 x 65537 pixels"},
        Refusal{"SideBeyond32Bits", 2,
                {[] { return Unbacked({(std::size_t{1} << 32) + 2, 2}); }, Count, Weight},
                "pimbrel:tooLarge", "The image is 4294967298 x 2 pixels"},
        Refusal{"PixelCountBeyond32Bits", 2, {[] { return Unbacked({65536, 32768}); }, Count, Weight},
                "pimbrel:tooLarge", "The image has 2147483648 pixels"},
        Refusal{"ChannelCountBeyond32Bits", 2,
                {[] { return Unbacked({2, 2, std::size_t{1} << 31}); }, Count, Weight},
                "pimbrel:tooLarge", "The image has 2147483648 channels of 4 pixels each"},
        Refusal{"ValuesBeyondMemory", 2,
                {[] { return Unbacked({46340, 46340, 2147483647}); }, Count, Weight},
                "pimbrel:tooLarge", "The image has 2147483647 channels of 2147395600 pixels"},
        Refusal{"EmptyCount", 2, {SmallImage, Empty, Weight}, "pimbrel:scalar",
                "The number of superpixels must be a scalar; found an empty array."},
        Refusal{"EmptyCompactness", 2, {SmallImage, Count, Empty}, "pimbrel:scalar",
                "The compactness must be a scalar; found an empty array."},
        Refusal{"CellCount", 2,
                {SmallImage, [] { return mexhost::MakeArray(mxCELL_CLASS, {1, 1}); }, Weight},
                "pimbrel:type", "The number of superpixels must be a real number; found class cell."},
        Refusal{"TextCompactness", 2,
                {SmallImage, Count, [] { return mexhost::MakeArray(mxCHAR_CLASS, {1, 2}); }},
                "pimbrel:type", "The compactness must be a real number; found class char."}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(PimbrelEntry, PrintsWidthHeightAndChannelsOfTheImage) {
  const ArrayPtr gray = mexhost::MakeArray<std::uint8_t>({2, 3, 1}, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(mexhost::DimsOf(gray.get()).size(), 2u);  // the host drops the singleton
  const ArrayPtr count = MakeScalar(1), weight = MakeScalar(1);
  const mexhost::CallResult result = Pimbrel().Call(2, {gray.get(), count.get(), weight.get()});
  ASSERT_TRUE(result.ok()) << result.errorMessage;
  EXPECT_EQ(result.printed, "Size = (width= 3 ,height=2 ); Dimension = 1\n");

  const ArrayPtr color = SmallImage();
  EXPECT_EQ(Pimbrel().Call(2, {color.get(), count.get(), weight.get()}).printed,
            "Size = (width= 6 ,height=5 ); Dimension = 3\n");
}

TEST(PimbrelEntry, TruncatesTheRequestedCountTowardZero) {
  // 10 columns, 62 rows: 99 regions give a 60-seed grid, 100 give 155.
  const ArrayPtr image = ImageArray(
      SyntheticImage(10, 62, 1, [](int y, int x, int) { return static_cast<std::uint8_t>(x * y); }));
  const auto countFor = [&](double requested) {
    return SegmentThroughHost(Pimbrel(), image.get(), requested, 3.0).labelCount;
  };
  EXPECT_EQ(countFor(99), 60);
  EXPECT_EQ(countFor(100), 155);
  EXPECT_EQ(countFor(99.9), 60);
  EXPECT_EQ(countFor(-0.5), 0);
  // Without a 32-bit truncation the request asks for nothing; the largest one
  // that has one asks for a seed on nearly every pixel.
  EXPECT_EQ(countFor(3e9), 0);
  EXPECT_EQ(countFor(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(countFor(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(countFor(2147483647.9), 620);
}

TEST(PimbrelEntry, ImageWithoutPixelsGivesAnEmptyMapOfItsShape) {
  for (const std::vector<std::size_t>& dims :
       {std::vector<std::size_t>{0, 5}, {7, 0}, {0, 0}, {0, 4, 3}, {3, 0, 1000000}, {0, 65536, 3},
        {65536, 0}}) {
    const ArrayPtr image = mexhost::MakeArray(mxUINT8_CLASS, dims);
    const ArrayPtr count = MakeScalar(50), weight = MakeScalar(1);
    const mexhost::CallResult result = Pimbrel().Call(2, {image.get(), count.get(), weight.get()});
    ASSERT_TRUE(result.ok()) << result.errorMessage;
    EXPECT_EQ(mexhost::ClassIdOf(result.outputs[0].get()), mxINT32_CLASS);
    EXPECT_EQ(mexhost::DimsOf(result.outputs[0].get()),
              (std::vector<std::size_t>{dims[0], dims[1]}));
    EXPECT_EQ(mexhost::ValuesOf<std::int32_t>(result.outputs[1].get()),
              std::vector<std::int32_t>{0});
    EXPECT_EQ(result.allocations, 2) << "only the two outputs";
  }
}

TEST(PimbrelEntry, ExportsTheRequiredInterfaceVersion) { ExpectRequiredInterfaceVersion(Pimbrel()); }

}  // namespace
