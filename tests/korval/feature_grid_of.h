#ifndef KORVAL_TEST_FEATURE_GRID_OF_H
#define KORVAL_TEST_FEATURE_GRID_OF_H

#include "pixel_feature_grid.h"
#include "test_images.h"

// The feature grid the plug-in fills for double(image): one vector of the
// channel values per pixel, for running the core without the host.
inline PixelFeatureGrid FeatureGridOf(const TestImage& image) {
  PixelFeatureGrid grid;
  grid.Allocate(image.width, image.height, image.channels);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < image.channels; ++c)
        grid.Components(y, x, image.channels)[c] = image.at(y, x, c);
  return grid;
}

#endif
