#pragma once
// The image of the object layer: one native image handle per object, whatever
// the image's origin (a camera's stream, an image event, an empty image, a
// caller's buffer, a conversion).
//
// Life. An image is live from construction until Release or Dispose, which
// both end it: Release first calls the native release operation (a stream
// buffer goes back to its stream), Dispose only drops this object's handle;
// the destructor does what Dispose does. A second Release or Dispose does
// nothing. The bitmap views and the data snapshot stay in their fields.
//
// Views. Images in Mono8 and Raw8 (8 bits indexed through a grey palette,
// Gray8), BGR8 (24 bits, Bgr24) and BGRa8 (32 bits, Bgr32) with pixels have
// bitmap views; others have none (null). The drawing bitmap shows the native
// pixels without a copy and is rebuilt by every operation that changes them
// (constructors, conversion results, DeepCopy, ResetImage, conversions into
// this image); the bitmap it replaces, and the bitmap of an image that is
// released, disposed or destroyed, is detached from the memory it showed, so
// it can never reach it again. The presentation-framework views are copies,
// built only on the destination of ConvertToBitmapSource and
// ConvertToWriteAbleBitmap.
//
// Failures. Operations on an image without its handle fail with
// NullReferenceException "Native image pointer is null."; property getters
// fail with a plain NullReferenceException. A native failure inside an
// operation arrives as KestravonException with the native code; the image
// keeps the handle it had. The image takes no lock: one thread uses it at a time.

#include <Kestravon/BasePtr.h>
#include <KestravonNET/IManagedImage.h>
#include <KestravonNET/ManagedChunkData.h>
#include <KestravonNET/ManagedImageStatistics.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>
#include <optional>

namespace Kestravon {
class Image;
}

namespace KestravonNET {

class KESTRAVONNET_API ManagedImage : public IManagedImage {
 public:
  // Shares the native image of the handle (for cameras and image events).
  // An empty handle fails with NullReferenceException "Native image pointer is null.".
  explicit ManagedImage(const Kestravon::ImagePtr& nativeImage);
  // As above, taking over the caller's handle.
  explicit ManagedImage(Kestravon::ImagePtr&& nativeImage);
  // An empty native image (0 x 0, UNKNOWN_PIXELFORMAT).
  ManagedImage();
  // An image over the caller's pixels, which it borrows (a null pData gives
  // it zeroed memory of its own). The pixels are not copied; the caller keeps
  // them valid while the image refers to them.
  ManagedImage(uint32_t width, uint32_t height, uint32_t offsetX, uint32_t offsetY, PixelFormatEnums pixelFormat,
               void* pData);
  // A deep copy of another ManagedImage (InvalidCastException for another
  // implementation, NullReferenceException for null).
  explicit ManagedImage(const std::shared_ptr<IManagedImage>& srcImage);
  ~ManagedImage() override;
  ManagedImage(const ManagedImage&) = delete;
  ManagedImage& operator=(const ManagedImage&) = delete;

  // A new view of the native image's chunk data on every read.
  std::shared_ptr<ManagedChunkData> ChunkData() const override;
  void* NativeData() const override;
  void* PrivateData() const override;
  intptr_t DataPtr() const override;
  // A copy of DataSize bytes at DataPtr, made on the first read after
  // construction or ResetImage; later reads return the same array, even if
  // the pixels have changed since.
  std::shared_ptr<std::vector<uint8_t>> ManagedData() const override;
  uint64_t ID() const override;
  uint32_t Width() const override;
  uint32_t Height() const override;
  uint32_t Stride() const override;
  uint32_t BitsPerPixel() const override;
  uint32_t OffsetX() const override;
  uint32_t OffsetY() const override;
  uint32_t XPadding() const override;
  uint32_t YPadding() const override;
  uint64_t FrameID() const override;
  uint32_t PayloadType() const override;
  // A number of PayloadTypeInfoIDs.
  uint32_t TLPayloadType() const override;
  uint32_t ValidPayloadSize() const override;
  uint64_t ChunkLayoutID() const override;
  uint64_t TimeStamp() const override;
  uint64_t TLPixelFormat() const override;
  // The drawing bitmap is made on its first read, as it stood when the
  // pixels last changed: over them, or detached if the image has been
  // released, disposed or rebuilt since; later reads return the same object.
  // Reading the other two views builds nothing.
  std::shared_ptr<Drawing::Bitmap> bitmap() const override;
  std::shared_ptr<Media::BitmapSource> bitmapsource() const override { return m_bitmapsource; }
  std::shared_ptr<Media::WriteableBitmap> writeableBitmap() const override { return m_writeablebitmap; }
  std::string PixelFormatName() const override;
  PixelFormatEnums PixelFormat() const override;
  bool IsIncomplete() const override;
  // The native buffer size.
  uint32_t DataSize() const override;
  KestravonNET::ImageStatus ImageStatus() const override;
  bool HasCRC() const override;
  bool CheckCRC() const override;
  bool IsInUse() const override;
  uint32_t ImageSize() const override;

  ColorProcessingAlgorithm GetColorProcessing() override;
  // A new image that owns its pixels; the caller owns it. The defaults pass
  // through as their numbers (Convert(format) uses DEFAULT, 0).
  std::shared_ptr<IManagedImage> Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm) override;
  std::shared_ptr<IManagedImage> Convert(PixelFormatEnums format) override;
  void Release() override;
  void Dispose() override;
  uint32_t GetBufferSize() override;
  // Copies the source's pixels and metadata into this image's own memory.
  // The data snapshot is kept.
  void DeepCopy(const std::shared_ptr<IManagedImage>& srcImage) override;
  // The name goes to the native library in the code page; a null option
  // fails with NullReferenceException and writes nothing.
  void Save(const std::string& fileName, const std::shared_ptr<BmpOption>& option) override;
  void Save(const std::string& fileName, const std::shared_ptr<Jpg2Option>& option) override;
  void Save(const std::string& fileName, const std::shared_ptr<JpegOption>& option) override;
  void Save(const std::string& fileName, const std::shared_ptr<TiffOption>& option) override;
  void Save(const std::string& fileName, const std::shared_ptr<PgmOption>& option) override;
  void Save(const std::string& fileName, const std::shared_ptr<PpmOption>& option) override;
  void Save(const std::string& fileName, const std::shared_ptr<PngOption>& option) override;
  void Save(const std::string& fileName, ImageFileFormat format) override;
  // The format by the name's extension (FromFileExtension, -1).
  void Save(const std::string& fileName) override;
  // Converts this image into the destination, which then refers to the
  // converted native image (its data snapshot stays), and builds the
  // destination's bitmap view and its bitmapsource or writeableBitmap view.
  // A null destination fails with NullReferenceException "Destination image
  // is null.", another implementation with InvalidCastException; on a native
  // failure the destination keeps what it had.
  void ConvertToBitmapSource(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage,
                             ColorProcessingAlgorithm algorithm) override;
  void ConvertToBitmapSource(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage) override;
  void ConvertToWriteAbleBitmap(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage,
                                ColorProcessingAlgorithm algorithm) override;
  void ConvertToWriteAbleBitmap(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage) override;
  // Fills the enabled channels of the statistics object; a null one fails
  // with NullReferenceException, a disposed one with ObjectDisposedException.
  void CalculateStatistics(const std::shared_ptr<ManagedImageStatistics>& statistics) override;
  // New geometry over the caller's pixels (borrowed), or over memory of its
  // own; the data snapshot is dropped.
  void ResetImage(uint32_t width, uint32_t height, uint32_t offsetX, uint32_t offsetY, PixelFormatEnums pixelFormat,
                  void* pData) override;
  void ResetImage(uint32_t width, uint32_t height, uint32_t offsetX, uint32_t offsetY,
                  PixelFormatEnums pixelFormat) override;
  std::shared_ptr<IManagedImage> ExtractPolarization(PolarizationAlgorithm polarizationAlgorithm,
                                                     PolarizationResolution polarizationResolution) override;

  // The process-wide algorithm DEFAULT stands for.
  static void SetDefaultColorProcessing(ColorProcessingAlgorithm colorAlgorithm);
  static ColorProcessingAlgorithm GetDefaultColorProcessing();
  static std::string GetImageStatusDescription(KestravonNET::ImageStatus status);

  // This object's native handle, or null once the image is released or
  // disposed; for components built on the object layer.
  Kestravon::ImagePtr* GetNativeImagePointer() const;

 private:
  // The native image for a property getter: a plain NullReferenceException without it.
  Kestravon::Image& Native() const;
  // The native image for an operation: NullReferenceException "Native image pointer is null." without it.
  Kestravon::Image& Live() const;
  bool HoldsImage() const;
  // The source of a copy: a live ManagedImage.
  static const ManagedImage& SourceOf(const std::shared_ptr<IManagedImage>& image);
  // A new image object holding the native result of a conversion.
  static std::shared_ptr<IManagedImage> Wrap(const Kestravon::ImagePtr& converted);
  template <class Record, class Option>
  void SaveWith(const std::string& fileName, const std::shared_ptr<Option>& option);

  // The view builders (ManagedImageViews.cpp).
  void UpdateBitmap();
  void UpdateBitmapSource();
  void UpdateWriteAbleBitmap();
  void DetachBitmap();
  void ConvertInto(PixelFormatEnums format, const std::shared_ptr<IManagedImage>& destImage,
                   ColorProcessingAlgorithm algorithm, void (ManagedImage::*buildView)());

  // The drawing bitmap that UpdateBitmap decided on and bitmap() makes: an
  // image pulled from a camera is often released before anyone looks.
  struct PendingBitmap {
    Drawing::PixelFormat format;
    int32_t width;
    int32_t height;
    int32_t stride;
    void* data;
    uint64_t bufferSize;
    bool detached;
  };

  // The native image handle; empty once released or disposed. Held in
  // place: an image pulled from a camera costs one allocation less.
  std::optional<Kestravon::ImagePtr> m_pNativeImagePtr;
  mutable std::shared_ptr<Drawing::Bitmap> m_bitmap;
  mutable std::optional<PendingBitmap> m_pendingBitmap;
  mutable std::shared_ptr<std::vector<uint8_t>> m_data;
  std::shared_ptr<Media::BitmapSource> m_bitmapsource;
  std::shared_ptr<Media::WriteableBitmap> m_writeablebitmap;
};

}  // namespace KestravonNET
