#pragma once
// Test images in every sample layout and a scratch directory for the files
// the writers produce.

#include "image/save/ImageFileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace KestravonTest {

using Kestravon::Detail::PixelView;
using Kestravon::Detail::SampleLayout;

// Colour channels by meaning, independent of the order a layout stores them in.
enum Channel : uint32_t { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };

// An image whose every sample is a known function of (x, y, channel): either
// busy (neighbours differ widely, for lossless formats) or smooth (for lossy
// ones). Rows carry 5 bytes of padding so stride handling is exercised.
class TestImage {
 public:
  TestImage(SampleLayout layout, uint32_t width, uint32_t height, bool smooth = false);

  PixelView View() const;
  bool Color() const;
  bool Alpha() const;
  uint32_t Bits() const;
  // The sample of a channel by meaning; grey images return their grey value for every channel.
  uint32_t Sample(uint32_t x, uint32_t y, Channel channel) const;
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  uint64_t Stride() const { return stride_; }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint8_t* MutableRow(uint32_t y) { return &bytes_[stride_ * y]; }

 private:
  SampleLayout layout_;
  uint32_t width_;
  uint32_t height_;
  uint64_t stride_;
  std::vector<uint8_t> bytes_;
};

// A BGR8 image of 37 x 11 pixels whose colours repeat every 6 columns and 5 rows: 30 colours.
TestImage FewColourImage();

// A value of `fromBits` as the writers store it in `toBits` (8 <-> 16).
uint32_t Rescale(uint32_t value, uint32_t fromBits, uint32_t toBits);

// Runs save in a child process as the user nobody (root may write anywhere)
// and tells how it went: 0 when it is refused with KESTRAVON_ERR_IO and a
// message naming path and "Permission denied", 3 when it succeeds, 4 for
// another code or message, 5 for another exception, -1 when the child could
// not become nobody or did not exit normally.
int DeniedAsNobody(const std::function<void()>& save, const std::string& path);

// What a file of `channels` (1, 3 or 4) and `bits` should hold for the image:
// compares every sample and reports the largest difference.
uint32_t LargestDifference(const TestImage& source, const struct DecodedImage& decoded);

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return (directory_ / name).string(); }
  // Names in the scratch directory, so a test can see that nothing was left behind.
  std::vector<std::string> Entries() const;

  std::filesystem::path directory_;
};

}  // namespace KestravonTest
