// Windows bitmap: a 14-byte file header, an info header and the rows bottom
// up, each padded to a multiple of 4 bytes. Grey and indexed colour use 8 bits
// per pixel with a 256-entry palette (B, G, R, 0); colour uses 24 bits (B, G,
// R) with a 40-byte BITMAPINFOHEADER; colour with alpha uses 32 bits with a
// 108-byte BITMAPV4HEADER whose bit fields declare the alpha byte, as readers
// ignore the fourth byte of a plain 32-bit bitmap.

#include "image/save/ColorQuantizer.h"
#include "image/save/FormatWriters.h"
#include "image/save/RowReader.h"
#include "image/save/SampleLayoutInfo.h"

#include <Kestravon/Exception.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::Detail {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kV4HeaderBytes = 108;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kLcsSrgb = 0x73524742;  // 'sRGB'
constexpr uint32_t kPaletteEntries = 256;

class LittleEndianBuffer {
 public:
  void U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

void WriteBmp(OutputFile& out, const PixelView& view, bool indexedColor) {
  const SampleLayoutInfo& info = InfoOf(view.layout);
  const bool indexed = !info.color || indexedColor;
  const bool alpha = info.color && info.alpha && !indexed;
  const uint32_t bitsPerPixel = indexed ? 8 : (alpha ? 32 : 24);
  const uint64_t rowBytes = uint64_t{view.width} * bitsPerPixel / 8;
  const uint64_t paddedRow = (rowBytes + 3) & ~uint64_t{3};
  const uint32_t infoBytes = alpha ? kV4HeaderBytes : kInfoHeaderBytes;
  const uint64_t pixelOffset = kFileHeaderBytes + infoBytes + (indexed ? 4 * kPaletteEntries : 0);
  const uint64_t fileBytes = pixelOffset + paddedRow * view.height;
  if (fileBytes > UINT32_MAX) {
    out.Fail(KESTRAVON_ERR_IM_NOT_SUPPORTED, "Cannot write BMP file",
             "a bitmap holds at most 4 GiB; this one needs " + std::to_string(fileBytes) + " bytes");
  }

  // The pixel rows the file stores, and the palette for 8-bit files.
  const SampleLayout source = !info.color ? SampleLayout::Mono8 : (alpha ? SampleLayout::BGRa8 : SampleLayout::BGR8);
  RowReader rows(view, source);
  std::vector<uint32_t> palette;
  std::unique_ptr<ColorQuantizer> quantizer;
  if (indexed && info.color) {
    quantizer = std::make_unique<ColorQuantizer>(rows, view.width, view.height);
    palette = quantizer->Palette();
  } else if (indexed) {
    for (uint32_t v = 0; v < kPaletteEntries; ++v) palette.push_back(v << 16 | v << 8 | v);
  }

  LittleEndianBuffer header;
  header.U16(0x4D42);  // "BM"
  header.U32(static_cast<uint32_t>(fileBytes));
  header.U32(0);
  header.U32(static_cast<uint32_t>(pixelOffset));
  header.U32(infoBytes);
  header.U32(view.width);
  header.U32(view.height);  // positive: rows bottom up
  header.U16(1);            // planes
  header.U16(static_cast<uint16_t>(bitsPerPixel));
  header.U32(alpha ? kBiBitfields : kBiRgb);
  header.U32(static_cast<uint32_t>(paddedRow * view.height));
  header.U32(2835);  // 72 dots per inch, in dots per metre
  header.U32(2835);
  header.U32(indexed ? kPaletteEntries : 0);
  header.U32(0);
  if (alpha) {
    header.U32(0x00FF0000);  // red mask
    header.U32(0x0000FF00);
    header.U32(0x000000FF);
    header.U32(0xFF000000);  // alpha mask
    header.U32(kLcsSrgb);
    header.Zeros(36 + 12);  // end points and gamma, unused for sRGB
  }
  for (uint32_t i = 0; i < (indexed ? kPaletteEntries : 0); ++i) {
    header.U32(i < palette.size() ? palette[i] : 0);  // 0x00RRGGBB is B, G, R, 0 in little-endian
  }
  out.Write(header.Bytes().data(), header.Bytes().size());

  std::vector<uint8_t> line(paddedRow, 0);
  for (uint32_t y = view.height; y-- > 0;) {
    const uint8_t* row = rows.Row(y);
    if (quantizer) {
      quantizer->MapRow(row, view.width, line.data());
    } else {
      std::memcpy(line.data(), row, rowBytes);
    }
    out.Write(line.data(), paddedRow);
  }
}

}  // namespace Kestravon::Detail
