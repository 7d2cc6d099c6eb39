#pragma once
// Writes images to files through the codec libraries (libpng with libdeflate,
// libjpeg-turbo, libtiff, OpenJPEG) and a plain writer for PGM, PPM and BMP.
//
// The caller converts an image to the layout LayoutForFile asks for and hands
// it over as a PixelView; WriteImageFile also accepts any other layout and
// converts rows itself where the format holds the content (grey into a colour
// format, 16 bits into an 8-bit format, alpha dropped where not held).
//
// What each format holds, and what LayoutForFile returns (a source that is
// grey or colour, with or without alpha, at most 8 or up to 16 bits):
//   PGM       grey 8/16 (16 bits big-endian, maxval 65535)   Mono8, Mono16; colour is refused
//   PPM       RGB 8/16 (16 bits big-endian, maxval 65535)    RGB8, RGB16; grey becomes RGB, alpha is dropped
//   BMP       grey 8-bit indexed, BGR 24-bit, BGRA 32-bit    Mono8, BGR8, BGRa8; 16 bits become 8
//   JPEG      grey or YCbCr 4:2:0, 8 bits                    Mono8, BGR8; 16 bits become 8, alpha is dropped
//   JPEG 2000 grey, RGB, RGBA, 8/16 bits                     Mono8/16, RGB8/16, RGBa8/16
//   TIFF      grey, RGB, RGBA, 8/16 bits                     Mono8/16, RGB8/16, RGBa8/16
//   PNG       grey, RGB, RGBA, 8/16 bits                     Mono8/16, RGB8/16, RGBa8/16
//   raw       the rows as they are, without row padding      the source's own layout
// There is no grey-with-alpha layout: a grey source with alpha is saved as grey.
// 16-bit samples use the full range 0..65535; 16 bits become 8 as the high byte.
// More than 16 bits per channel is held by no format (KESTRAVON_ERR_IM_NOT_SUPPORTED).
//
// Threads (WriterThreads.h, one per processor unless set): TIFF strips are
// compressed in parallel bands, PNG rows filtered and compressed in parallel
// pieces of one zlib stream, baseline JPEG coded in bands of 128 rows joined
// by restart markers, JPEG 2000 on OpenJPEG's workers. Files do not depend on
// the number of threads above one; one thread writes PNG data as one piece and
// baseline JPEG without restart markers (the same pixels).
//
// Errors (Kestravon::Exception): a bad view, an unknown format number, an
// option value out of range, an empty file name: KESTRAVON_ERR_INVALID_PARAMETER;
// what the format cannot hold: KESTRAVON_ERR_IM_NOT_SUPPORTED; a path that
// cannot be written (missing directory, a directory at the file's path) or a
// failed write: KESTRAVON_ERR_IO with the path in the message. A failed write
// leaves no file behind and an existing file unchanged: the file is written
// under a temporary name in the same directory and renamed when complete.

#include <Kestravon/ImageFileOptions.h>

#include <cstdint>
#include <string>

namespace Kestravon::Detail {

enum class SampleLayout { Mono8, Mono16, RGB8, BGR8, RGBa8, BGRa8, RGB16, BGR16, RGBa16, BGRa16 };

// One image in memory: `height` rows of `width` pixels, rows `stride` bytes
// apart, 16-bit samples in the machine's (little-endian) order.
struct PixelView {
  const uint8_t* data;
  uint32_t width;
  uint32_t height;
  uint64_t stride;
  SampleLayout layout;
};

// The format a file name's extension selects; KESTRAVON_ERR_INVALID_PARAMETER for an unknown extension.
ImageFileFormat FormatFromFileName(const std::string& fileName);

// The layout an image must be converted to before it is written in `format`, for a source that is colour
// or grey, with or without alpha, with 8 or 16 bits per channel; KESTRAVON_ERR_IM_NOT_SUPPORTED for what
// the format cannot hold at all.
SampleLayout LayoutForFile(ImageFileFormat format, bool color, bool alpha, uint32_t bitsPerChannel);

// Writes one file; `options` points at the record for `format` or is null for its defaults; the file name is 1252.
// FromFileExtension chooses the format from the name first.
void WriteImageFile(const std::string& fileName, ImageFileFormat format, const PixelView& view, const void* options);

// Writes `size` bytes as they are; the file name is 1252.
void WriteRawFile(const std::string& fileName, const void* data, uint64_t size);

}  // namespace Kestravon::Detail
