#include "exhaustive_regions.h"

#include <cmath>

namespace exhaustive {
namespace {

double RunningMinimum(std::int32_t r, std::int32_t c, const std::vector<PackedPixel>& candidates) {
  double minimum = 100000000.0;
  for (PackedPixel b : candidates) {
    const std::int64_t dr = r - RowOf(b);
    const std::int64_t dc = c - ColOf(b);
    const double distance = std::sqrt(static_cast<double>(dr * dr + dc * dc));
    if (!(distance > minimum)) minimum = distance;
  }
  return minimum;
}

}  // namespace

void FindBoundary(Region& region) {
  if (region.pixelCount == 0) return;
  const int dr[4] = {-1, 1, 0, 0};
  const int dc[4] = {0, 0, -1, 1};
  for (PackedPixel p : region.pixels) {
    const std::int32_t r = RowOf(p);
    const std::int32_t c = ColOf(p);
    bool interior = true;
    for (int k = 0; k < 4; ++k) {
      const std::int32_t nr = r + dr[k];
      const std::int32_t nc = c + dc[k];
      if (nr < 0 || nr >= region.rows || nc < 0 || nc >= region.cols) continue;
      if (region.labelGrid->at(nr, nc) != region.label) interior = false;
    }
    if (!interior) region.boundary.push_back(p);
  }
}

RegionTable& BuildRegions(RegionTable& table, const fennick::LabelGrid& labelGrid,
                          fennick::DistanceGrid& distanceGrid, std::int32_t regionCount,
                          std::int32_t rows, std::int32_t cols) {
  table.rows = rows;
  table.cols = cols;
  table.regionCount = regionCount;
  table.labelGrid = &labelGrid;
  table.distanceGrid = &distanceGrid;
  table.regions.clear();
  for (std::int32_t k = 0; k < regionCount; ++k) {
    Region region;
    region.rows = rows;
    region.cols = cols;
    region.labelGrid = &labelGrid;
    region.distanceGrid = &distanceGrid;
    region.label = k;
    table.regions.push_back(region);
  }
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      Region& region = table.regions[labelGrid.at(r, c)];
      region.pixels.push_back(Pack(r, c));
      ++region.pixelCount;
    }
  }
  for (Region& region : table.regions) FindBoundary(region);
  return table;
}

void ComputeBoundaryDistances(RegionTable& table) {
  for (Region& region : table.regions) {
    if (region.pixelCount == 0) continue;
    for (PackedPixel p : region.pixels) {
      const std::int32_t r = RowOf(p);
      const std::int32_t c = ColOf(p);
      region.distanceGrid->distances[static_cast<std::size_t>(r) * region.cols + c] =
          RunningMinimum(r, c, region.boundary);
    }
  }
}

fennick::DistanceGrid Distances(const fennick::LabelGrid& labelGrid, std::int32_t regionCount) {
  fennick::DistanceGrid grid{labelGrid.rows, labelGrid.cols,
                             std::vector<double>(labelGrid.labels.size(), 0.0)};
  RegionTable table;
  BuildRegions(table, labelGrid, grid, regionCount, labelGrid.rows, labelGrid.cols);
  ComputeBoundaryDistances(table);
  return grid;
}

fennick::DistanceGrid DistancesToAnyBoundary(const fennick::LabelGrid& labelGrid,
                                             std::int32_t regionCount) {
  fennick::DistanceGrid grid{labelGrid.rows, labelGrid.cols,
                             std::vector<double>(labelGrid.labels.size(), 0.0)};
  RegionTable table;
  BuildRegions(table, labelGrid, grid, regionCount, labelGrid.rows, labelGrid.cols);
  std::vector<PackedPixel> everyBoundary;
  for (const Region& region : table.regions)
    everyBoundary.insert(everyBoundary.end(), region.boundary.begin(), region.boundary.end());
  for (std::int32_t r = 0; r < labelGrid.rows; ++r)
    for (std::int32_t c = 0; c < labelGrid.cols; ++c)
      grid.distances[static_cast<std::size_t>(r) * labelGrid.cols + c] =
          RunningMinimum(r, c, everyBoundary);
  return grid;
}

}  // namespace exhaustive
