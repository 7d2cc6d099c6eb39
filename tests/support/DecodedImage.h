#pragma once
// Readers for the files the image writers produce, through the codec libraries
// themselves (libpng, libjpeg, libtiff, OpenJPEG) and small parsers for PGM,
// PPM and BMP, so a test can compare what a file holds with what was saved.

#include <cstdint>
#include <string>
#include <vector>

namespace KestravonTest {

struct DecodedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;  // 1 grey, 3 RGB, 4 RGBA, in that order
  uint32_t bits = 0;      // 8 or 16
  std::vector<uint32_t> samples;
  // What the file says about itself.
  std::string magic;            // PGM/PPM: "P2", "P3", "P5", "P6"
  bool interlaced = false;      // PNG Adam7
  bool progressive = false;     // JPEG
  uint32_t compressionTag = 0;  // TIFF
  uint32_t photometric = 0;     // TIFF
  uint32_t paletteEntries = 0;  // BMP
  uint32_t bitsPerPixel = 0;    // BMP

  uint32_t At(uint32_t x, uint32_t y, uint32_t c) const { return samples[(uint64_t{y} * width + x) * channels + c]; }
};

// Each fails the calling test (and returns an empty image) when the file cannot be read.
DecodedImage ReadPnm(const std::string& path);
DecodedImage ReadBmp(const std::string& path);
DecodedImage ReadPng(const std::string& path);
DecodedImage ReadJpeg(const std::string& path);
DecodedImage ReadTiff(const std::string& path);
DecodedImage ReadJpeg2000(const std::string& path);

// Any of these files as OpenCV's readers decode it, an independent second reader.
DecodedImage ReadWithOpenCV(const std::string& path);

std::vector<uint8_t> ReadBytes(const std::string& path);

}  // namespace KestravonTest
