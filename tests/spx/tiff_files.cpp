#include "tiff_files.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The samples of rows [y0, y0 + rows) and columns [x0, x0 + columns) of one
// plane (or all, interleaved), packed as the page's sample size, in a block
// of blockWidth x rows (tiles are padded).
std::vector<std::uint8_t> Block(const TiffPage& page, int x0, int y0, int columns, int rows,
                                int blockWidth, int blockRows, int plane) {
  const int bytes = page.bitsPerSample / 8;
  const int perPixel = page.separatePlanes ? 1 : page.samplesPerPixel;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(blockWidth) * blockRows * perPixel * bytes, 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      for (int s = 0; s < perPixel; ++s) {
        const int sample = page.separatePlanes ? plane : s;
        const std::uint32_t v =
            page.samples[(static_cast<std::size_t>(y0 + r) * page.width + x0 + c) * page.samplesPerPixel + sample];
        std::uint8_t* at = out.data() + ((static_cast<std::size_t>(r) * blockWidth + c) * perPixel + s) * bytes;
        if (bytes == 1) *at = static_cast<std::uint8_t>(v);
        else if (bytes == 2) { const std::uint16_t w = static_cast<std::uint16_t>(v); std::memcpy(at, &w, 2); }
        else std::memcpy(at, &v, 4);
      }
    }
  }
  return out;
}

}  // namespace

void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) throw std::runtime_error("cannot write " + path);
  for (const TiffPage& page : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, page.samplesPerPixel);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, page.sampleFormat);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, page.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, page.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, page.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    const int colours = page.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    if (page.samplesPerPixel > colours) {
      const std::vector<std::uint16_t> extra(page.samplesPerPixel - colours, EXTRASAMPLE_UNASSALPHA);
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(extra.size()), extra.data());
    }
    const int planes = page.separatePlanes ? page.samplesPerPixel : 1;
    if (page.tileSize > 0) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, page.tileSize);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, page.tileSize);
      for (int plane = 0; plane < planes; ++plane)
        for (int y = 0; y < page.height; y += page.tileSize)
          for (int x = 0; x < page.width; x += page.tileSize) {
            std::vector<std::uint8_t> tile =
                Block(page, x, y, std::min(page.tileSize, page.width - x), std::min(page.tileSize, page.height - y),
                      page.tileSize, page.tileSize, plane);
            if (TIFFWriteTile(tif, tile.data(), x, y, 0, static_cast<std::uint16_t>(plane)) < 0)
              throw std::runtime_error("cannot write a tile of " + path);
          }
    } else {
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.rowsPerStrip);
      for (int plane = 0; plane < planes; ++plane)
        for (int y = 0; y < page.height; ++y) {
          std::vector<std::uint8_t> row = Block(page, 0, y, page.width, 1, page.width, 1, plane);
          if (TIFFWriteScanline(tif, row.data(), y, static_cast<std::uint16_t>(plane)) < 0)
            throw std::runtime_error("cannot write a row of " + path);
        }
    }
    if (!TIFFWriteDirectory(tif)) throw std::runtime_error("cannot write a page of " + path);
  }
  TIFFClose(tif);
}

Grid ReadTiffGrid(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) throw std::runtime_error("cannot read " + path);
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 0, format = SAMPLEFORMAT_UINT, samples = 1;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (samples != 1 || (bits != 8 && bits != 16 && bits != 32) || TIFFIsTiled(tif)) {
    TIFFClose(tif);
    throw std::runtime_error(path + " is not a single-channel striped integer TIFF");
  }
  Grid grid;
  grid.width = static_cast<int>(width);
  grid.height = static_cast<int>(height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
      TIFFClose(tif);
      throw std::runtime_error("cannot read a row of " + path);
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      double v = 0;
      if (bits == 8) v = format == SAMPLEFORMAT_INT ? double(std::int8_t(row[x])) : row[x];
      else if (bits == 16) {
        std::uint16_t w;
        std::memcpy(&w, row.data() + 2 * x, 2);
        v = format == SAMPLEFORMAT_INT ? double(std::int16_t(w)) : w;
      } else {
        std::uint32_t w;
        std::memcpy(&w, row.data() + 4 * x, 4);
        v = format == SAMPLEFORMAT_INT ? double(std::int32_t(w)) : w;
      }
      grid.values.push_back(v);
    }
  }
  TIFFClose(tif);
  return grid;
}
