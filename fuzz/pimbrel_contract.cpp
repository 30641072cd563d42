// [labels, labelCount] = pimbrel(image, requestedCount, compactness).
// The image is read byte by byte whatever its class: height x width x
// channels bytes of it.
#include <algorithm>
#include <vector>

#include "call_checks.h"
#include "plugin_contract.h"

namespace spxfuzz {
namespace {

constexpr const char* kName = "pimbrel";
// Room for the 65,536-pixel side limit with a row or column to spare.
constexpr std::uint64_t kPixelBudget = 2 * 65537;
constexpr std::uint64_t kByteBudget = 1 << 18;

struct Shape {
  std::uint64_t rows, cols, channels;
};

Shape ImageShape(const mxArray* image) {
  const std::vector<std::size_t> dims = mexhost::DimsOf(image);
  return {dims[0], dims[1], dims.size() > 2 ? dims[2] : 1};
}

bool Affordable(const FuzzCall& call) {
  if (call.inputs.empty()) return true;
  const FuzzInput& image = call.inputs[0];
  const Shape shape = ImageShape(image.array.get());
  if (shape.rows >= kInt32Limit || shape.cols >= kInt32Limit || shape.channels >= kInt32Limit)
    return true;
  const std::uint64_t pixels = shape.rows * shape.cols;
  if (pixels >= kInt32Limit) return true;
  const std::uint64_t bytes = SaturatedCount({shape.rows, shape.cols, shape.channels});
  const std::uint64_t backedBytes =
      image.backedElements * mexhost::ElementSize(mexhost::ClassIdOf(image.array.get()));
  return bytes <= backedBytes && pixels <= kPixelBudget && bytes <= kByteBudget;
}

void CheckSuccess(const FuzzCall& call, const mexhost::CallResult& result) {
  if (call.nlhs != 2) Violation(kName, "succeeded with nlhs " + std::to_string(call.nlhs));
  if (call.inputs.empty() || call.inputs.size() > 3)
    Violation(kName, "succeeded with " + std::to_string(call.inputs.size()) + " inputs");
  const Shape shape = ImageShape(call.inputs[0].array.get());
  const mxArray* labelMap = CheckOutput(kName, result, 0, mxINT32_CLASS, shape.rows, shape.cols);
  const mxArray* countArray = CheckOutput(kName, result, 1, mxINT32_CLASS, 1, 1);
  const std::int32_t count = mexhost::ValuesOf<std::int32_t>(countArray)[0];
  if (count < 0) Violation(kName, "label count " + std::to_string(count));
  // With seeds every pixel is grown into a region; without, only the
  // first pixel gets label 0 and the rest stay unlabelled.
  const std::int32_t lowest = count > 0 ? 0 : -1;
  const std::int32_t highest = count > 0 ? count - 1 : 0;
  for (std::int32_t label : mexhost::ValuesOf<std::int32_t>(labelMap))
    if (label < lowest || label > highest)
      Violation(kName, "label " + std::to_string(label) + " outside " + std::to_string(lowest) +
                           " .. " + std::to_string(highest) + " (label count " +
                           std::to_string(count) + ")");
}

}  // namespace

const PluginContract kContract{kName, {"BRAX:nlhs"}, Affordable, CheckSuccess};

}  // namespace spxfuzz
