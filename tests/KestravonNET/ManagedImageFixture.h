#pragma once
// Shared by the image tests of the object layer: what an operation raised,
// an implementation of IManagedImage that is not ManagedImage, and test pixels.

#include <KestravonNET/IManagedImage.h>
#include <KestravonNET/KestravonException.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "ErrorCode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace KestravonTest {

using namespace KestravonNET;

// The message of the E that f raised; a note saying what happened otherwise.
template <class E>
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return std::string("<raised ") + typeid(e).name() + ": " + e.what() + ">";
  }
  return "<nothing raised>";
}

// Ends an image's life as named: "Release", "Dispose", or anything else
// destroys the object (this reference being its last).
template <class Image>
void End(std::shared_ptr<Image>& image, const std::string& how) {
  if (how == "Release") {
    image->Release();
  } else if (how == "Dispose") {
    image->Dispose();
  } else {
    image = nullptr;
  }
}

// Bytes whose value at i is (start + i * step) mod 256.
inline std::vector<uint8_t> Ramp(size_t n, uint8_t start = 0, uint8_t step = 1) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + i * step);
  return b;
}

// Another implementation of the image interface, which the copying and
// converting operations of ManagedImage refuse. Every member fails.
class ForeignImage : public IManagedImage {
 public:
  [[noreturn]] static void Fail() { throw std::logic_error("a foreign image was used"); }
  std::shared_ptr<ManagedChunkData> ChunkData() const override { Fail(); }
  void* NativeData() const override { Fail(); }
  void* PrivateData() const override { Fail(); }
  intptr_t DataPtr() const override { Fail(); }
  std::shared_ptr<std::vector<uint8_t>> ManagedData() const override { Fail(); }
  uint64_t ID() const override { Fail(); }
  uint32_t Width() const override { Fail(); }
  uint32_t Height() const override { Fail(); }
  uint32_t Stride() const override { Fail(); }
  uint32_t BitsPerPixel() const override { Fail(); }
  uint32_t OffsetX() const override { Fail(); }
  uint32_t OffsetY() const override { Fail(); }
  uint32_t XPadding() const override { Fail(); }
  uint32_t YPadding() const override { Fail(); }
  uint64_t FrameID() const override { Fail(); }
  uint32_t PayloadType() const override { Fail(); }
  uint32_t TLPayloadType() const override { Fail(); }
  uint32_t ValidPayloadSize() const override { Fail(); }
  uint64_t ChunkLayoutID() const override { Fail(); }
  uint64_t TimeStamp() const override { Fail(); }
  uint64_t TLPixelFormat() const override { Fail(); }
  std::shared_ptr<Drawing::Bitmap> bitmap() const override { Fail(); }
  std::shared_ptr<Media::BitmapSource> bitmapsource() const override { Fail(); }
  std::shared_ptr<Media::WriteableBitmap> writeableBitmap() const override { Fail(); }
  std::string PixelFormatName() const override { Fail(); }
  PixelFormatEnums PixelFormat() const override { Fail(); }
  bool IsIncomplete() const override { Fail(); }
  uint32_t DataSize() const override { Fail(); }
  KestravonNET::ImageStatus ImageStatus() const override { Fail(); }
  bool HasCRC() const override { Fail(); }
  bool CheckCRC() const override { Fail(); }
  bool IsInUse() const override { Fail(); }
  uint32_t ImageSize() const override { Fail(); }
  ColorProcessingAlgorithm GetColorProcessing() override { Fail(); }
  std::shared_ptr<IManagedImage> Convert(PixelFormatEnums, ColorProcessingAlgorithm) override { Fail(); }
  std::shared_ptr<IManagedImage> Convert(PixelFormatEnums) override { Fail(); }
  void Release() override { Fail(); }
  void Dispose() override {}
  uint32_t GetBufferSize() override { Fail(); }
  void DeepCopy(const std::shared_ptr<IManagedImage>&) override { Fail(); }
  void Save(const std::string&, const std::shared_ptr<BmpOption>&) override { Fail(); }
  void Save(const std::string&, const std::shared_ptr<Jpg2Option>&) override { Fail(); }
  void Save(const std::string&, const std::shared_ptr<JpegOption>&) override { Fail(); }
  void Save(const std::string&, const std::shared_ptr<TiffOption>&) override { Fail(); }
  void Save(const std::string&, const std::shared_ptr<PgmOption>&) override { Fail(); }
  void Save(const std::string&, const std::shared_ptr<PpmOption>&) override { Fail(); }
  void Save(const std::string&, const std::shared_ptr<PngOption>&) override { Fail(); }
  void Save(const std::string&, ImageFileFormat) override { Fail(); }
  void Save(const std::string&) override { Fail(); }
  void ConvertToBitmapSource(PixelFormatEnums, const std::shared_ptr<IManagedImage>&,
                             ColorProcessingAlgorithm) override {
    Fail();
  }
  void ConvertToBitmapSource(PixelFormatEnums, const std::shared_ptr<IManagedImage>&) override { Fail(); }
  void ConvertToWriteAbleBitmap(PixelFormatEnums, const std::shared_ptr<IManagedImage>&,
                                ColorProcessingAlgorithm) override {
    Fail();
  }
  void ConvertToWriteAbleBitmap(PixelFormatEnums, const std::shared_ptr<IManagedImage>&) override { Fail(); }
  void CalculateStatistics(const std::shared_ptr<ManagedImageStatistics>&) override { Fail(); }
  void ResetImage(uint32_t, uint32_t, uint32_t, uint32_t, PixelFormatEnums, void*) override { Fail(); }
  void ResetImage(uint32_t, uint32_t, uint32_t, uint32_t, PixelFormatEnums) override { Fail(); }
  std::shared_ptr<IManagedImage> ExtractPolarization(PolarizationAlgorithm, PolarizationResolution) override { Fail(); }
};

}  // namespace KestravonTest
