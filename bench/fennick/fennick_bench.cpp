// Boundary distances of 4K label maps, through the plug-in file as a host
// calls it and through the core alone, against the exhaustive search on a
// small map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <utility>

#include "boundary_distance.h"
#include "exhaustive_regions.h"
#include "label_maps.h"
#include "mexhost.h"
#include "plugin_path.h"

namespace {

constexpr std::int32_t kRows = 2160;
constexpr std::int32_t kCols = 3840;

const fennick::LabelGrid& Cells(std::int32_t rows, std::int32_t cols, std::int32_t cellCount) {
  static std::map<std::pair<std::int64_t, std::int32_t>, fennick::LabelGrid> made;
  auto& grid = made[{std::int64_t(rows) * 100000 + cols, cellCount}];
  if (grid.labels.empty()) grid = JitteredCells(rows, cols, cellCount, 2024u);
  return grid;
}

void SetCounters(benchmark::State& state, const fennick::LabelGrid& grid) {
  state.counters["regions"] = SmallestRegionCount(grid);
  state.counters["Mpixel/s"] = benchmark::Counter(double(grid.labels.size()) * 1e-6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void Plugin4K(benchmark::State& state) {
  const fennick::LabelGrid& grid = Cells(kRows, kCols, std::int32_t(state.range(0)));
  const mexhost::Plugin plugin(PluginPath("fennick"));
  std::vector<mexhost::ArrayPtr> inputs;
  inputs.push_back(mexhost::MakeArray(mxUINT8_CLASS, {std::size_t(kRows), std::size_t(kCols), 3}));
  inputs.push_back(mexhost::MakeArray<std::int32_t>({std::size_t(kRows), std::size_t(kCols)}, ColumnMajor(grid)));
  inputs.push_back(mexhost::MakeScalar(SmallestRegionCount(grid)));
  for (auto _ : state) {
    mexhost::CallResult result = plugin.Call(2, inputs);
    if (!result.ok()) state.SkipWithError(result.errorMessage.c_str());
    benchmark::DoNotOptimize(result.outputs[1].get());
  }
  SetCounters(state, grid);
}

void Core(benchmark::State& state, std::int32_t rows, std::int32_t cols) {
  const fennick::LabelGrid& grid = Cells(rows, cols, std::int32_t(state.range(0)));
  fennick::DistanceGrid distances{rows, cols, std::vector<double>(grid.labels.size())};
  for (auto _ : state) {
    fennick::ComputeBoundaryDistances(grid, distances);
    benchmark::DoNotOptimize(distances.distances.data());
  }
  SetCounters(state, grid);
}

void Core4K(benchmark::State& state) { Core(state, kRows, kCols); }
void CoreSmall(benchmark::State& state) { Core(state, kRows / 10, kCols / 10); }

void ExhaustiveSmall(benchmark::State& state) {
  const fennick::LabelGrid& grid = Cells(kRows / 10, kCols / 10, std::int32_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(exhaustive::Distances(grid, SmallestRegionCount(grid)));
  SetCounters(state, grid);
}

}  // namespace

BENCHMARK(Plugin4K)->Arg(1000)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(Core4K)->Arg(1000)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(CoreSmall)->Arg(100)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(ExhaustiveSmall)->Arg(100)->Arg(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
