// The least work each plug-in's algorithm cannot avoid, on the same image
// sizes, so that a plug-in's time can be read as a multiple of its floor.
#ifndef SPX_COMPARE_FLOORS_H
#define SPX_COMPARE_FLOORS_H

#include <cstddef>
#include <cstdint>
#include <vector>

// korval: a contiguous feature vector per pixel, the 8-connected edges with
// their L1 distances, Gaussian similarities, loop weights and initial gains,
// then a binary max-heap of all edges (24-byte records) built bottom-up and
// popped empty, with one gain re-evaluation for each of the N - K merges.
// `image` is column-major H x W x C doubles, as the plug-in receives it.
double KorvalFloor(const std::vector<double>& image, int height, int width, int channels,
                   int requestedCount);

// pimbrel's queue: seedCount + 4N pushes and as many pops of 16-byte entries
// on a binary min-heap, keys drawn at random (which is what makes a push
// cheap: a new key rarely climbs far).  A pop proposes four new entries while
// the heap holds fewer than N / 4 entries, so the heap stays about as large as
// pimbrel's queue at its peak (0.18 N to 0.41 N by bench/pimbrel's counters)
// instead of holding every pending entry at once: its size, not only the
// number of operations, sets what the cache misses cost on large images.
double PimbrelQueueFloor(std::size_t pixelCount, std::size_t seedCount);

// One pass over the pixels as every plug-in must make it: column-major bytes
// read into row-major double planes and one int32 label written per pixel
// back in column-major order.
double PixelPassFloor(const std::vector<std::uint8_t>& image, int height, int width, int channels);

#endif
