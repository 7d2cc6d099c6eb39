/*
 * Builds one BGR8 picture of thumbnails in memory and saves it. The constructor fixes the grid and
 * the buffer size for good; after that Wants maps a frame index to a cell, Place writes the cell's
 * own pixels, and Save hands over the buffer. Save belongs after the last Place has returned,
 * since nothing here locks the buffer.
 */
#include "ContactSheet.h"

#include <KestravonNET/ManagedImage.h>

#include <algorithm>
#include <cmath>

namespace KestravonTool {

namespace {

constexpr uint8_t kBackground = 32;

}  // namespace

// The members depend on one another in the order they are declared. For 10 frames of 1920 x 1080:
// 10 cells, 4 columns (the root of 10 rounded up), 3 rows, thumbnails of 160 x 90, and a sheet of
// 660 x 286 with the gaps. Frames narrower than 160 pixels are not enlarged, and the max calls
// keep a zero size from giving an empty thumbnail or a division by zero.
ContactSheet::ContactSheet(uint64_t frames, uint32_t width, uint32_t height)
    : frames_(frames),
      cells_(static_cast<uint32_t>(frames > 0 ? std::min<uint64_t>(frames, kMaxCells) : kMaxCells)),
      columns_(static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(cells_))))),
      rows_((cells_ + columns_ - 1) / columns_),
      thumbWidth_(std::max<uint32_t>(1, std::min(kThumbWidth, width))),
      thumbHeight_(std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{height} * thumbWidth_ / std::max(1u, width)))),
      width_(columns_ * (thumbWidth_ + kGap) + kGap),
      height_(rows_ * (thumbHeight_ + kGap) + kGap),
      pixels_(size_t{width_} * height_ * 3, kBackground) {}

bool ContactSheet::Wants(uint64_t index) const {
  if (frames_ == 0) return index < cells_;
  if (index >= frames_) return false;
  // Cell c shows frame floor(c * frames / cells): the first cell the first
  // frame, the others spread evenly.
  const uint64_t cell = (index * cells_ + frames_ - 1) / frames_;
  return cell < cells_ && cell * frames_ / cells_ == index;
}

void ContactSheet::Place(uint64_t index, KestravonNET::IManagedImage& frame) {
  // The same cell as in Wants but without the exact check, so call this only for an index that
  // Wants accepted; otherwise the frame overwrites a neighbour's cell.
  const uint64_t cell = frames_ == 0 ? index : (index * cells_ + frames_ - 1) / frames_;
  if (cell >= cells_) return;
  std::shared_ptr<KestravonNET::IManagedImage> converted;
  KestravonNET::IManagedImage* bgr = &frame;
  if (frame.PixelFormat() != KestravonNET::PixelFormatEnums::BGR8) {
    converted = frame.Convert(KestravonNET::PixelFormatEnums::BGR8);
    bgr = converted.get();
  }
  const uint32_t sourceWidth = bgr->Width(), sourceHeight = bgr->Height(), stride = bgr->Stride();
  if (sourceWidth == 0 || sourceHeight == 0) return;
  const auto* source = reinterpret_cast<const uint8_t*>(bgr->DataPtr());
  const uint32_t left = kGap + static_cast<uint32_t>(cell % columns_) * (thumbWidth_ + kGap);
  const uint32_t top = kGap + static_cast<uint32_t>(cell / columns_) * (thumbHeight_ + kGap);
  // Each thumbnail pixel is the mean of the source box it covers:
  // x in [tx * W / w, (tx + 1) * W / w), likewise for y.
  for (uint32_t ty = 0; ty < thumbHeight_; ++ty) {
    const uint32_t y0 = static_cast<uint32_t>(uint64_t{ty} * sourceHeight / thumbHeight_);
    // At least one source row is taken, also when the source is smaller than the thumbnail; this
    // keeps the box inside the image and count above zero.
    const uint32_t y1 = std::max(y0 + 1, static_cast<uint32_t>(uint64_t{ty + 1} * sourceHeight / thumbHeight_));
    uint8_t* out = pixels_.data() + (size_t{top + ty} * width_ + left) * 3;
    for (uint32_t tx = 0; tx < thumbWidth_; ++tx) {
      const uint32_t x0 = static_cast<uint32_t>(uint64_t{tx} * sourceWidth / thumbWidth_);
      const uint32_t x1 = std::max(x0 + 1, static_cast<uint32_t>(uint64_t{tx + 1} * sourceWidth / thumbWidth_));
      uint64_t sum[3] = {0, 0, 0};
      for (uint32_t y = y0; y < y1; ++y) {
        const uint8_t* row = source + size_t{y} * stride + size_t{x0} * 3;
        for (uint32_t x = x0; x < x1; ++x, row += 3) sum[0] += row[0], sum[1] += row[1], sum[2] += row[2];
      }
      const uint64_t count = uint64_t{y1 - y0} * (x1 - x0);
      // Adding half the count rounds to the nearest value: a sum of 7 over 2 pixels gives 4.
      for (int c = 0; c < 3; ++c) out[size_t{tx} * 3 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
}

void ContactSheet::Save(const std::string& fileName) {
  KestravonNET::ManagedImage sheet(width_, height_, 0, 0, KestravonNET::PixelFormatEnums::BGR8, pixels_.data());
  sheet.Save(fileName);
}

}  // namespace KestravonTool
