// JPEG files for the tests, written with libjpeg directly.
#ifndef SPX_TEST_JPEG_WRITER_H
#define SPX_TEST_JPEG_WRITER_H

#include <string>

#include "test_images.h"

// Gray or RGB, baseline or progressive, libjpeg's default quality.
void WriteJpeg(const std::string& path, const TestImage& image, bool progressive = false);

#endif
