// TIFF files for the tests of spx, written and read with libtiff directly
// (not with spx's own code), in every layout spx reads.
#ifndef SPX_TEST_TIFF_FILES_H
#define SPX_TEST_TIFF_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "output_files.h"

struct TiffPage {
  int width = 0;
  int height = 0;
  int samplesPerPixel = 1;
  int bitsPerSample = 8;
  int sampleFormat = 1;  // SAMPLEFORMAT_UINT
  int photometric = 1;   // PHOTOMETRIC_MINISBLACK
  int compression = 1;   // COMPRESSION_NONE
  bool separatePlanes = false;
  int tileSize = 0;      // 0: strips
  int rowsPerStrip = 5;
  std::vector<std::uint32_t> samples;  // row-major, interleaved; the low bits are written
};

void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages);

// The first page, which must have one sample per pixel, with its values
// read as the sample format says.
Grid ReadTiffGrid(const std::string& path);

#endif
