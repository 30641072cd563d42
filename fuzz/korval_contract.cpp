// korval(image, nC[, lambda, sigma[, conn8]]) -> one double label matrix.
// It sees dimensions through the 32-bit interface, so everything here is
// measured in that view.
#include <cmath>
#include <vector>

#include "call_checks.h"
#include "plugin_contract.h"

namespace spxfuzz {
namespace {

constexpr const char* kName = "korval";
// Clustering costs more per pixel than the other plug-ins' work.
constexpr std::int64_t kPixelBudget = 1024;
constexpr std::int64_t kElementBudget = 65536;

bool CountAccepted(std::size_t nrhs) { return nrhs == 2 || nrhs == 4 || nrhs == 5; }

bool Affordable(const FuzzCall& call) {
  if (!CountAccepted(call.inputs.size())) return true;
  const FuzzInput& image = call.inputs[0];
  if (!mxIsDouble(image.array.get())) return true;
  const std::vector<std::int32_t> dims = Dims700(image.array.get());
  if (dims.size() != 3) return true;
  const std::int64_t elements = Count700(dims);
  if (elements < 0) return true;
  const std::int64_t pixels = static_cast<std::int64_t>(dims[0]) * dims[1];
  // Edge counts or element indices past int32: refused from the shape alone.
  if (pixels * 2 >= static_cast<std::int64_t>(kInt32Limit) ||
      elements >= static_cast<std::int64_t>(kInt32Limit))
    return true;
  // Sides are not bounded: an image without pixels must cost nothing, whatever its sides.
  return elements <= static_cast<std::int64_t>(image.backedElements) && pixels <= kPixelBudget &&
         elements <= kElementBudget;
}

void CheckSuccess(const FuzzCall& call, const mexhost::CallResult& result) {
  if (!CountAccepted(call.inputs.size()))
    Violation(kName, "a call with " + std::to_string(call.inputs.size()) + " inputs succeeded");
  const std::vector<std::int32_t> dims = Dims700(call.inputs[0].array.get());
  if (!mxIsDouble(call.inputs[0].array.get()) || dims.size() != 3 || dims[0] < 0 || dims[1] < 0)
    Violation(kName, "an image that is not a 3-D double array was accepted");
  const mxArray* out = CheckOutput(kName, result, 0, mxDOUBLE_CLASS,
                                   static_cast<std::size_t>(dims[0]),
                                   static_cast<std::size_t>(dims[1]));
  CheckNoOutputsFrom(kName, result, 1);
  // Labels are the sets numbered consecutively from 0.
  const std::vector<double> labels = mexhost::ValuesOf<double>(out);
  std::vector<bool> used(labels.size(), false);
  for (double label : labels) {
    if (!(label >= 0 && label < static_cast<double>(labels.size())) || label != std::floor(label))
      Violation(kName, "label " + std::to_string(label) + " outside 0 .. pixel count - 1");
    used[static_cast<std::size_t>(label)] = true;
  }
  std::size_t distinct = 0;
  while (distinct < used.size() && used[distinct]) ++distinct;
  for (std::size_t k = distinct; k < used.size(); ++k)
    if (used[k]) Violation(kName, "labels skip " + std::to_string(distinct));
}

}  // namespace

const PluginContract kContract{kName, {}, Affordable, CheckSuccess};

}  // namespace spxfuzz
