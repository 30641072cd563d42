// Times korval's merge loop on its own: a clustering run to the requested
// count less a run that stops before the first merge (target = node count),
// each on a fresh copy of the same graph, so that the similarities, the gains,
// the heap's build and the disjoint set are taken out.  Only the clustering
// interface is used, so the same file builds against any revision's core
// (bench/run_before_after.sh builds it against two).
//
//   merge_loop_timer <image.npy> <K> <out.json> [--reps <n>]
//
// The JSON holds the merge loop's seconds per repetition, the two runs' own
// seconds and the FNV-1a hash of the labels (as two 32-bit halves).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "extract_labels.h"
#include "label_hash.h"
#include "measurement.h"
#include "npy_file.h"
#include "pixel_feature_grid.h"
#include "pixel_graph.h"
#include "vant_clustering.h"

namespace {

PixelFeatureGrid GridOf(const NpyArray& image) {
  const int height = static_cast<int>(image.shape[0]);
  const int width = static_cast<int>(image.shape[1]);
  const int channels = static_cast<int>(image.shape[2]);
  PixelFeatureGrid grid;
  grid.Allocate(width, height, channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        grid.Components(y, x, channels)[c] = static_cast<unsigned char>(
            image.bytes[(static_cast<std::size_t>(y) * width + x) * channels + c]);
  return grid;
}

// Seconds of one clustering run of a copy of `graph` to `target` sets, with
// korval's default lambda 0.5 and sigma 5 as the plug-in derives them.
double ClusteringSeconds(const PixelGraph& graph, int channels, int requested, int target,
                         std::vector<std::int32_t>* labels) {
  PixelGraph copy = graph;
  const auto start = std::chrono::steady_clock::now();
  VANTLazyGreedy clustering;
  clustering.resultSet = clustering.RunClustering(copy.nodeCount, copy, 0, channels * 5.0,
                                                  requested * 0.5, target);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (labels != nullptr) *labels = ExtractLabels(*clustering.resultSet);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: merge_loop_timer <image.npy> <K> <out.json> [--reps <n>]\n");
    return 2;
  }
  try {
    const NpyArray image = ReadNpy(argv[1]);
    if (image.dtype != "|u1" || image.shape.size() != 3)
      throw std::runtime_error(std::string(argv[1]) + ": expected a uint8 H x W x C array");
    const int requested = std::atoi(argv[2]);
    const int reps = argc >= 6 && std::string(argv[4]) == "--reps" ? std::atoi(argv[5]) : 3;
    const int channels = static_cast<int>(image.shape[2]);
    PixelGraph graph;
    {
      const PixelFeatureGrid grid = GridOf(image);
      graph.Build(grid, channels, 1);
    }
    Measurement m;
    m.peakRssBeforeKb = PeakRssKb();
    std::vector<std::int32_t> labels;
    double stopped = 0.0, merged = 0.0;
    for (int r = 0; r < reps; ++r) {
      const double before = ClusteringSeconds(graph, channels, requested, graph.nodeCount, nullptr);
      const double full = ClusteringSeconds(graph, channels, requested, requested, &labels);
      m.seconds.push_back(full - before);
      stopped += before;
      merged += full;
    }
    m.peakRssAfterKb = PeakRssKb();
    const std::uint64_t hash = Fnv1a(labels);
    m.extra["no_merge_seconds_mean"] = stopped / reps;
    m.extra["full_run_seconds_mean"] = merged / reps;
    m.extra["label_hash_high"] = static_cast<double>(hash >> 32);
    m.extra["label_hash_low"] = static_cast<double>(hash & 0xFFFFFFFFu);
    m.extra["pixels"] = static_cast<double>(graph.nodeCount);
    WriteJson(argv[3], m);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "merge_loop_timer: %s\n", error.what());
    return 1;
  }
  return 0;
}
