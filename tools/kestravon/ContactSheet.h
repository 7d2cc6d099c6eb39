#pragma once
// A contact sheet: a grid of thumbnails of an acquisition's frames, for a
// person to look at. At most 100 cells; with a known number of frames the
// cells take frames spread evenly over the run, otherwise the first ones.
// Threads may place frames of different cells at the same time.

#include <KestravonNET/IManagedImage.h>

#include <cstdint>
#include <string>
#include <vector>

namespace KestravonTool {

class ContactSheet {
 public:
  static constexpr uint32_t kMaxCells = 100;
  static constexpr uint32_t kThumbWidth = 160;
  static constexpr uint32_t kGap = 4;

  // frames: the planned number of frames (0: unknown); width and height:
  // the frames' size.
  ContactSheet(uint64_t frames, uint32_t width, uint32_t height);

  // Whether the frame with this index (from 0) has a cell.
  bool Wants(uint64_t index) const;
  // Shrinks the frame (any format the object layer converts to BGR8) into
  // its cell; a frame of another size is scaled to the cell all the same.
  void Place(uint64_t index, KestravonNET::IManagedImage& frame);
  // Writes the sheet as PNG (or any format its file name's extension names).
  void Save(const std::string& fileName);

  uint32_t Columns() const { return columns_; }
  uint32_t Rows() const { return rows_; }
  uint32_t Cells() const { return cells_; }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }

 private:
  uint64_t frames_;
  uint32_t cells_;
  uint32_t columns_;
  uint32_t rows_;
  uint32_t thumbWidth_;
  uint32_t thumbHeight_;
  uint32_t width_;
  uint32_t height_;
  std::vector<uint8_t> pixels_;  // BGR8
};

}  // namespace KestravonTool
