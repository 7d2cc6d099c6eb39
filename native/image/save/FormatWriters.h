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
// codestream: a bare JPEG 2000 codestream (.j2k) instead of the JP2 file format.
void WriteJpeg2000(OutputFile& out, const PixelView& view, uint32_t compressionRatio, bool codestream);
void WriteTiff(OutputFile& out, const PixelView& view, TIFFCompressionMethod compression);
void WritePng(OutputFile& out, const PixelView& view, bool interlaced, uint32_t level);

}  // namespace Kestravon::Detail
