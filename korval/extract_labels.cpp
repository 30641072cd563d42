#include "extract_labels.h"

#include <cstddef>

std::vector<std::int32_t> ExtractLabels(const VANTDisjointSet& sets) {
  const std::size_t n = static_cast<std::size_t>(sets.elementCount);
  // labelOfId[s] first marks whether any element carries id s, then holds the
  // label of id s; ids carried by no element use no label.
  std::vector<std::int32_t> labelOfId(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    labelOfId[static_cast<std::size_t>(sets.Find(static_cast<std::int32_t>(i)))] = 1;
  std::int32_t next = 0;
  for (std::size_t s = 0; s < n; ++s) {
    if (labelOfId[s] == 0) continue;
    labelOfId[s] = next++;
  }
  std::vector<std::int32_t> labels(n);
  for (std::size_t i = 0; i < n; ++i)
    labels[i] = labelOfId[static_cast<std::size_t>(sets.Find(static_cast<std::int32_t>(i)))];
  return labels;
}
