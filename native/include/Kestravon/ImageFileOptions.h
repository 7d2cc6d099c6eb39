#pragma once
// The file formats an image can be saved in, one option record per format,
// and the option records of video writers.
//
// The records are passed by address and read as bytes: little-endian, natural
// alignment, a reserved area at the end of each (64 bytes in the image
// records, 1024 in the video records; set it to zero). Any
// value may arrive in a field; the save operation refuses what it cannot use
// with a Kestravon::Exception (KESTRAVON_ERR_INVALID_PARAMETER).

#include <Kestravon/Export.h>

#include <cstddef>
#include <cstdint>

namespace Kestravon {

// FromFileExtension chooses the format from the file name: .pgm, .ppm, .bmp,
// .jpg/.jpeg/.jpe/.jfif, .jp2/.j2k/.j2c/.jpc, .tif/.tiff, .png, .raw (any case).
enum class ImageFileFormat : int32_t {
#define KESTRAVON_IMAGE_FILE_FORMAT(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

// TIFF compression methods. DEFLATE and ADOBE_DEFLATE are the same zlib
// compression under its two tag numbers (32946 and 8); LZW, DEFLATE and
// ADOBE_DEFLATE use the horizontal differencing predictor. JPEG holds 8-bit
// samples only (16-bit images are reduced to 8 bits). CCITTFAX3 and CCITTFAX4
// hold bilevel images only and are refused for every layout an image is saved
// in (KESTRAVON_ERR_IM_NOT_SUPPORTED).
enum class TIFFCompressionMethod : int32_t {
#define KESTRAVON_TIFF_COMPRESSION(nativeName, objectName, number) nativeName = number,
#include <Kestravon/ImageEnums.def>
};

// compressionLevel: the zlib level 0 (stored) to 9 (smallest); interlaced:
// Adam7 interlacing.
struct KESTRAVON_API PNGOption {
  bool interlaced = false;
  uint32_t compressionLevel = 6;
  uint32_t reserved[16] = {};
};

// binaryFile false writes the ASCII form (P3), true the binary form (P6).
struct KESTRAVON_API PPMOption {
  bool binaryFile = true;
  uint32_t reserved[16] = {};
};

// binaryFile false writes the ASCII form (P2), true the binary form (P5).
struct KESTRAVON_API PGMOption {
  bool binaryFile = true;
  uint32_t reserved[16] = {};
};

struct KESTRAVON_API TIFFOption {
  TIFFCompressionMethod compression = TIFFCompressionMethod::LZW;
  uint32_t reserved[16] = {};
};

// quality 1 (smallest) to 100 (best); progressive writes a progressive JPEG.
struct KESTRAVON_API JPEGOption {
  bool progressive = false;
  uint32_t quality = 75;
  uint32_t reserved[16] = {};
};

// quality is the target compression ratio, uncompressed size over coded size:
// 1 is lossless (reversible 5/3 wavelet), 2 and more are lossy (irreversible
// 9/7 wavelet) at that ratio; the default 16 gives 1.5 bits per pixel for
// 8-bit RGB and 0.5 for 8-bit grey. 0 is refused.
struct KESTRAVON_API JPG2Option {
  uint32_t quality = 16;
  uint32_t reserved[16] = {};
};

// Grey images are always written with 8 bits per pixel and a grey palette.
// indexedColor_8bit writes colour images with 8 bits per pixel and a palette
// of at most 256 colours (exact when the image has no more colours, else
// median cut); false writes them with 24 bits per pixel (32 with alpha).
struct KESTRAVON_API BMPOption {
  bool indexedColor_8bit = false;
  uint32_t reserved[16] = {};
};

// Options of the video writers that components built on the object layer
// provide; no operation of this library takes them.
namespace Video {

// frameRate: frames per second written into the container.
struct KESTRAVON_API AVIOption {
  float frameRate = 15.0f;
  uint32_t reserved[256] = {};
};

// quality 1 (smallest) to 100 (best) for each frame's JPEG.
struct KESTRAVON_API MJPGOption {
  float frameRate = 15.0f;
  int32_t quality = 75;
  uint32_t reserved[256] = {};
};

// width and height 0 keep the images' own; bitrate in bits per second.
struct KESTRAVON_API H264Option {
  float frameRate = 15.0f;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitrate = 1000000;
  uint32_t reserved[256] = {};
};

}  // namespace Video

// The byte layout the records are exchanged in.
static_assert(sizeof(PNGOption) == 72 && offsetof(PNGOption, interlaced) == 0 &&
              offsetof(PNGOption, compressionLevel) == 4 && offsetof(PNGOption, reserved) == 8);
static_assert(sizeof(PPMOption) == 68 && offsetof(PPMOption, binaryFile) == 0 && offsetof(PPMOption, reserved) == 4);
static_assert(sizeof(PGMOption) == 68 && offsetof(PGMOption, binaryFile) == 0 && offsetof(PGMOption, reserved) == 4);
static_assert(sizeof(TIFFOption) == 68 && offsetof(TIFFOption, compression) == 0 &&
              offsetof(TIFFOption, reserved) == 4);
static_assert(sizeof(JPEGOption) == 72 && offsetof(JPEGOption, progressive) == 0 &&
              offsetof(JPEGOption, quality) == 4 && offsetof(JPEGOption, reserved) == 8);
static_assert(sizeof(JPG2Option) == 68 && offsetof(JPG2Option, quality) == 0 && offsetof(JPG2Option, reserved) == 4);
static_assert(sizeof(BMPOption) == 68 && offsetof(BMPOption, indexedColor_8bit) == 0 &&
              offsetof(BMPOption, reserved) == 4);
static_assert(sizeof(bool) == 1 && sizeof(TIFFCompressionMethod) == 4);
static_assert(sizeof(Video::AVIOption) == 1028 && offsetof(Video::AVIOption, frameRate) == 0 &&
              offsetof(Video::AVIOption, reserved) == 4);
static_assert(sizeof(Video::MJPGOption) == 1032 && offsetof(Video::MJPGOption, frameRate) == 0 &&
              offsetof(Video::MJPGOption, quality) == 4 && offsetof(Video::MJPGOption, reserved) == 8);
static_assert(sizeof(Video::H264Option) == 1040 && offsetof(Video::H264Option, frameRate) == 0 &&
              offsetof(Video::H264Option, width) == 4 && offsetof(Video::H264Option, height) == 8 &&
              offsetof(Video::H264Option, bitrate) == 12 && offsetof(Video::H264Option, reserved) == 16);
static_assert(sizeof(float) == 4);

}  // namespace Kestravon
