#ifndef KORVAL_EXTRACT_LABELS_H
#define KORVAL_EXTRACT_LABELS_H

#include <cstdint>
#include <vector>

#include "vant_disjoint_set.h"

// Numbers the sets from 0 in increasing order of their set id: element e gets
// the count of distinct set ids below Find(e).
std::vector<std::int32_t> ExtractLabels(const VANTDisjointSet& sets);

#endif
