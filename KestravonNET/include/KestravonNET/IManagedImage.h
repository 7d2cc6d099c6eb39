#pragma once
// The public interface of images: geometry and transport information, the
// pixels, conversion, polarisation, statistics, chunk data, saving and the
// bitmap views. ManagedImage is its one implementation.

#include <KestravonNET/Drawing/Bitmap.h>
#include <KestravonNET/ImageEnums.h>
#include <KestravonNET/ImageFileOptions.h>
#include <KestravonNET/Media/WriteableBitmap.h>
#include <KestravonNET/PixelFormatEnums.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KestravonNET {

class ManagedChunkData;
class ManagedImageStatistics;

class KESTRAVONNET_API IManagedImage : public Runtime::IDisposable {
 public:
  // Properties; 64-bit native sizes declared 32-bit keep their low 32 bits.
  virtual std::shared_ptr<ManagedChunkData> ChunkData() const = 0;
  virtual void* NativeData() const = 0;
  virtual void* PrivateData() const = 0;
  virtual intptr_t DataPtr() const = 0;
  virtual std::shared_ptr<std::vector<uint8_t>> ManagedData() const = 0;
  virtual uint64_t ID() const = 0;
  virtual uint32_t Width() const = 0;
  virtual uint32_t Height() const = 0;
  virtual uint32_t Stride() const = 0;
  virtual uint32_t BitsPerPixel() const = 0;
  virtual uint32_t OffsetX() const = 0;
  virtual uint32_t OffsetY() const = 0;
  virtual uint32_t XPadding() const = 0;
  virtual uint32_t YPadding() const = 0;
  virtual uint64_t FrameID() const = 0;
  virtual uint32_t PayloadType() const = 0;
  virtual uint32_t TLPayloadType() const = 0;
  virtual uint32_t ValidPayloadSize() const = 0;
  virtual uint64_t ChunkLayoutID() const = 0;
  virtual uint64_t TimeStamp() const = 0;
  virtual uint64_t TLPixelFormat() const = 0;
  virtual std::shared_ptr<Drawing::Bitmap> bitmap() const = 0;
  virtual std::shared_ptr<Media::BitmapSource> bitmapsource() const = 0;
  virtual std::shared_ptr<Media::WriteableBitmap> writeableBitmap() const = 0;
  virtual std::string PixelFormatName() const = 0;
  virtual PixelFormatEnums PixelFormat() const = 0;
  virtual bool IsIncomplete() const = 0;
  virtual uint32_t DataSize() const = 0;
  virtual KestravonNET::ImageStatus ImageStatus() const = 0;
  virtual bool HasCRC() const = 0;
  virtual bool CheckCRC() const = 0;
  virtual bool IsInUse() const = 0;
  virtual uint32_t ImageSize() const = 0;

  // Operations.
  virtual ColorProcessingAlgorithm GetColorProcessing() = 0;
  virtual std::shared_ptr<IManagedImage> Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm) = 0;
  virtual std::shared_ptr<IManagedImage> Convert(PixelFormatEnums format) = 0;
  virtual void Release() = 0;
  virtual uint32_t GetBufferSize() = 0;
  virtual void DeepCopy(const std::shared_ptr<IManagedImage>& srcImage) = 0;
  virtual void Save(const std::string& fileName, const std::shared_ptr<BmpOption>& option) = 0;
  virtual void Save(const std::string& fileName, const std::shared_ptr<Jpg2Option>& option) = 0;
  virtual void Save(const std::string& fileName, const std::shared_ptr<JpegOption>& option) = 0;
  virtual void Save(const std::string& fileName, const std::shared_ptr<TiffOption>& option) = 0;
  virtual void Save(const std::string& fileName, const std::shared_ptr<PgmOption>& option) = 0;
  virtual void Save(const std::string& fileName, const std::shared_ptr<PpmOption>& option) = 0;
  virtual void Save(const std::string& fileName, const std::shared_ptr<PngOption>& option) = 0;
  virtual void Save(const std::string& fileName, ImageFileFormat format) = 0;
  virtual void Save(const std::string& fileName) = 0;
  virtual void ConvertToBitmapSource(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage,
                                     ColorProcessingAlgorithm algorithm) = 0;
  virtual void ConvertToBitmapSource(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage) = 0;
  virtual void ConvertToWriteAbleBitmap(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage,
                                        ColorProcessingAlgorithm algorithm) = 0;
  virtual void ConvertToWriteAbleBitmap(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage) = 0;
  virtual void CalculateStatistics(const std::shared_ptr<ManagedImageStatistics>& statistics) = 0;
  virtual void ResetImage(uint32_t width, uint32_t height, uint32_t offsetX, uint32_t offsetY,
                          PixelFormatEnums pixelFormat, void* pData) = 0;
  virtual void ResetImage(uint32_t width, uint32_t height, uint32_t offsetX, uint32_t offsetY,
                          PixelFormatEnums pixelFormat) = 0;
  virtual std::shared_ptr<IManagedImage> ExtractPolarization(PolarizationAlgorithm polarizationAlgorithm,
                                                             PolarizationResolution polarizationResolution) = 0;
};

}  // namespace KestravonNET
