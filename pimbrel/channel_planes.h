#ifndef PIMBREL_CHANNEL_PLANES_H
#define PIMBREL_CHANNEL_PLANES_H

#include <vector>

// The image as one plane per channel, each height × width values in row-major
// order (row y, column x at y·width + x).  The planes belong to whoever filled
// the table; the table only points at them.
struct ChannelPlanes {
  std::vector<const double*> plane;
};

#endif
