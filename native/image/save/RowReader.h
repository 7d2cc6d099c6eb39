#pragma once
// Hands out the rows of a view in another sample layout, converting one row at
// a time into its own buffer (or pointing into the view when nothing changes).
//
// Grey becomes colour by copying the grey value into R, G and B; a missing
// alpha becomes opaque; 8 bits become 16 as v * 257 (0 -> 0, 255 -> 65535) and
// 16 bits become 8 as the high byte. Colour never becomes grey: formats that
// hold only grey refuse colour before a reader is made.

#include "image/save/ImageFileWriter.h"

#include <cstdint>
#include <vector>

namespace Kestravon::Detail {

class RowReader {
 public:
  // bigEndian16: 16-bit samples are handed out most significant byte first.
  RowReader(const PixelView& view, SampleLayout target, bool bigEndian16 = false);

  // Row y in the target layout; valid until the next call.
  const uint8_t* Row(uint32_t y);
  // Row y in the target layout, written to dst (RowBytes() bytes).
  void RowInto(uint32_t y, uint8_t* dst);
  uint64_t RowBytes() const { return rowBytes_; }
  SampleLayout Target() const { return target_; }
  // True when rows point into the view and stay valid across calls.
  bool PointsIntoView() const { return kind_ == Kind::Direct; }

 private:
  enum class Kind { Direct, SwapRedBlue, SwapBytes, General };

  void Convert(const uint8_t* src, uint8_t* dst) const;
  void ConvertGeneral(const uint8_t* src, uint8_t* dst) const;

  PixelView view_;
  SampleLayout target_;
  bool bigEndian16_;
  uint64_t rowBytes_;
  Kind kind_;
  std::vector<uint8_t> buffer_;
};

}  // namespace Kestravon::Detail
