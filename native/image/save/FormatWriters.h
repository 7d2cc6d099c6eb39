#pragma once
// One writer per file format. Each takes a view already checked by
// WriteImageFile (known layout, non-null data, rows inside the stride) and
// option values already checked for range, and writes the whole file into
// `out` or raises a Kestravon::Exception.

#include "image/save/ImageFileWriter.h"
#include "image/save/OutputFile.h"

#include <cstdint>

namespace Kestravon::Detail {

// PGM (color false) or PPM (color true), binary or ASCII.
void WritePnm(OutputFile& out, const PixelView& view, bool color, bool binary);
void WriteBmp(OutputFile& out, const PixelView& view, bool indexedColor);
void WriteJpeg(OutputFile& out, const PixelView& view, bool progressive, uint32_t quality);
// How JPEG 2000 codes the samples: the target compression ratio (1: none,
// lossless), the wavelet and whether colour images take the component
// transform.
struct Jpeg2000Coding {
  uint32_t compressionRatio;
  bool reversible;          // the 5/3 wavelet, else the irreversible 9/7
  bool componentTransform;  // RGB to YCbCr (9/7) or RCT (5/3)
};
// The coding a JPG2Option quality asks for: 1 lossless with the 5/3 wavelet,
// more the 9/7 at that ratio; colour always with the component transform.
Jpeg2000Coding Jpeg2000CodingFor(uint32_t quality);
// codestream: a bare JPEG 2000 codestream (.j2k) instead of the JP2 file format.
void WriteJpeg2000(OutputFile& out, const PixelView& view, const Jpeg2000Coding& coding, bool codestream);
void WriteTiff(OutputFile& out, const PixelView& view, TIFFCompressionMethod compression);
void WritePng(OutputFile& out, const PixelView& view, bool interlaced, uint32_t level);
// The libdeflate level that PNG compression level 0..9 (zlib's scale) runs at.
int PngDeflateLevel(uint32_t level);

}  // namespace Kestravon::Detail
