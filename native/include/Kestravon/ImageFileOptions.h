#pragma once
// Temporary stand-in until the file writers land: the agreed interface only.

#include <cstdint>

namespace Kestravon {
enum class ImageFileFormat : int32_t { FromFileExtension = -1, Pgm = 0, Ppm = 1, Bmp = 2, Jpeg = 3, Jpeg2000 = 4, Tiff = 5, Png = 6, Raw = 7 };
enum class TIFFCompressionMethod : int32_t { NONE = 1, PACKBITS = 2, DEFLATE = 3, ADOBE_DEFLATE = 4, CCITTFAX3 = 5, CCITTFAX4 = 6, LZW = 7, JPEG = 8 };
struct PNGOption  { bool interlaced = false; uint32_t compressionLevel = 6; uint32_t reserved[16] = {}; };
struct PPMOption  { bool binaryFile = true; uint32_t reserved[16] = {}; };
struct PGMOption  { bool binaryFile = true; uint32_t reserved[16] = {}; };
struct TIFFOption { TIFFCompressionMethod compression = TIFFCompressionMethod::LZW; uint32_t reserved[16] = {}; };
struct JPEGOption { bool progressive = false; uint32_t quality = 75; uint32_t reserved[16] = {}; };
struct JPG2Option { uint32_t quality = 16; uint32_t reserved[16] = {}; };
struct BMPOption  { bool indexedColor_8bit = false; uint32_t reserved[16] = {}; };
}
