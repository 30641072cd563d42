// [labels, distances] = fennick(image, labelMap, regionCount).  Only the
// image's dimensions are read; the label map is read as rows x cols int32.
#include <cmath>
#include <vector>

#include "call_checks.h"
#include "plugin_contract.h"

namespace spxfuzz {
namespace {

constexpr const char* kName = "fennick";

struct Plane {
  std::uint64_t rows, cols;
};

Plane PlaneOf(const mxArray* array) {
  const std::vector<std::size_t> dims = mexhost::DimsOf(array);
  return {dims[0], dims[1]};
}

bool IsLabelMapFor(const mxArray* labelMap, const Plane& plane) {
  const std::vector<std::size_t> dims = mexhost::DimsOf(labelMap);
  return mexhost::ClassIdOf(labelMap) == mxINT32_CLASS && dims.size() == 2 &&
         dims[0] == plane.rows && dims[1] == plane.cols;
}

bool Affordable(const FuzzCall& call) {
  if (call.inputs.size() < 2) return true;
  const Plane plane = PlaneOf(call.inputs[0].array.get());
  if (plane.rows >= kInt32Limit || plane.cols >= kInt32Limit ||
      plane.rows * plane.cols >= kInt32Limit)
    return true;
  const FuzzInput& labelMap = call.inputs[1];
  const std::uint64_t pixels = plane.rows * plane.cols;
  if (labelMap.backedElements < mexhost::ElementCountOf(labelMap.array.get()) &&
      mexhost::ElementCountOf(labelMap.array.get()) >= pixels)
    return false;
  return !IsLabelMapFor(labelMap.array.get(), plane) ||
         pixels <= static_cast<std::uint64_t>(kLegalPixelBudget);
}

void CheckSuccess(const FuzzCall& call, const mexhost::CallResult& result) {
  if (call.inputs.size() < 3) Violation(kName, "succeeded with fewer than 3 inputs");
  const Plane plane = PlaneOf(call.inputs[0].array.get());
  const mxArray* labelMap = call.inputs[1].array.get();
  if (!IsLabelMapFor(labelMap, plane))
    Violation(kName, "accepted a label map that is not int32 of the image's rows x cols");
  // Labels index the regions: one outside 0 .. regionCount - 1 must be refused.
  const double regionCount = std::trunc(mxGetScalar(call.inputs[2].array.get()));
  const std::vector<std::int32_t> given = mexhost::ValuesOf<std::int32_t>(labelMap);
  for (std::int32_t label : given)
    if (!(label >= 0 && label < regionCount))
      Violation(kName, "accepted label " + std::to_string(label) + " with regionCount " +
                           std::to_string(regionCount));
  const mxArray* labels = CheckOutput(kName, result, 0, mxINT32_CLASS, plane.rows, plane.cols);
  if (mexhost::ValuesOf<std::int32_t>(labels) != given)
    Violation(kName, "the labels returned differ from the label map");
  if (call.nlhs >= 2) {
    const mxArray* distances = CheckOutput(kName, result, 1, mxDOUBLE_CLASS, plane.rows, plane.cols);
    for (double distance : mexhost::ValuesOf<double>(distances))
      if (!(distance >= 0)) Violation(kName, "distance " + std::to_string(distance));
  }
  CheckNoOutputsFrom(kName, result, call.nlhs >= 2 ? 2 : 1);
}

}  // namespace

const PluginContract kContract{kName, {}, Affordable, CheckSuccess};

}  // namespace spxfuzz
