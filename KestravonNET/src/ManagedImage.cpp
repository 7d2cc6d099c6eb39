/*
 * Wraps a native image handle and forwards queries, conversions, saving and statistics to it.
 * Plain getters reach the image through Native() and operations through Live(); both need a handle
 * that Release or Dispose has not yet emptied. Operations run their native work inside
 * Detail::NativeCall. The constructors, DeepCopy and ResetImage end by rebuilding the bitmap view,
 * because that view shows the native pixel memory, whereas ManagedData hands out a separate copy
 * of the bytes.
 */
#include <KestravonNET/ManagedImage.h>

#include <Kestravon/Image.h>
#include <Kestravon/ImageStatistics.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>
#include <KestravonNET/Translate.h>

#include <cstring>

namespace KestravonNET {

namespace {

// Keeps the low 32 bits: 1920 stays 1920, while 4294967301 (2^32 + 5) becomes 5.
uint32_t Narrow(uint64_t value) { return static_cast<uint32_t>(value); }

// The cast carries the number over unchanged, so both enumerations must give a format the same
// value; the algorithm overload below relies on the same match.
Kestravon::PixelFormatEnums ToNative(PixelFormatEnums format) {
  return static_cast<Kestravon::PixelFormatEnums>(format);
}

Kestravon::ColorProcessingAlgorithm ToNative(ColorProcessingAlgorithm algorithm) {
  return static_cast<Kestravon::ColorProcessingAlgorithm>(algorithm);
}

}  // namespace

ManagedImage::ManagedImage(const Kestravon::ImagePtr& nativeImage) : ManagedImage(Kestravon::ImagePtr(nativeImage)) {}

ManagedImage::ManagedImage(Kestravon::ImagePtr&& nativeImage)
    : m_pNativeImagePtr(std::in_place, std::move(nativeImage)) {
  // The handle can only be tested once it is stored. One without an image is dropped again before
  // the failure is raised, so UpdateBitmap never runs on it.
  if (!HoldsImage()) {
    m_pNativeImagePtr.reset();
    Detail::RequireLiveImage(false);
  }
  UpdateBitmap();
}

ManagedImage::ManagedImage() : m_pNativeImagePtr(std::in_place, Kestravon::Image::Create()) { UpdateBitmap(); }

// The optional starts with an empty handle, which is filled inside NativeCall so that a failure of
// the native creation passes through the same wrapper as other native errors.
ManagedImage::ManagedImage(uint32_t width, uint32_t height, uint32_t offsetX, uint32_t offsetY,
                           PixelFormatEnums pixelFormat, void* pData)
    : m_pNativeImagePtr(std::in_place) {
  Detail::NativeCall([&] {
    *m_pNativeImagePtr = Kestravon::Image::Create(width, height, offsetX, offsetY, ToNative(pixelFormat), pData);
    (*m_pNativeImagePtr)->ResetImage(width, height, offsetX, offsetY, ToNative(pixelFormat), pData);
  });
  UpdateBitmap();
}

// An empty native image is created first because DeepCopy needs a live target. DeepCopy also
// builds the bitmap view, so no separate UpdateBitmap call is needed here.
ManagedImage::ManagedImage(const std::shared_ptr<IManagedImage>& srcImage)
    : m_pNativeImagePtr(std::in_place, Kestravon::Image::Create()) {
  DeepCopy(srcImage);
}

ManagedImage::~ManagedImage() {
  try {
    Dispose();
  } catch (...) {
    // Destructors never throw; dropping a handle does not fail.
  }
}

// Two states count as no image: the optional is empty after Release or Dispose, or it is filled
// with a handle that points to nothing.
bool ManagedImage::HoldsImage() const { return m_pNativeImagePtr && m_pNativeImagePtr->IsValid(); }

// Serves the plain getters, which report a missing image as a null reference; Live() reports it
// through RequireLiveImage instead.
Kestravon::Image& ManagedImage::Native() const {
  if (!HoldsImage()) throw Runtime::NullReferenceException();
  return **m_pNativeImagePtr;
}

Kestravon::Image& ManagedImage::Live() const {
  Detail::RequireLiveImage(HoldsImage());
  return **m_pNativeImagePtr;
}

// The pointer leads into this object's own optional, so it must not be used after Release, Dispose
// or destruction. The const_cast lets a const method give out a handle that callers can change. A
// non-null result can still hold an invalid handle.
Kestravon::ImagePtr* ManagedImage::GetNativeImagePointer() const {
  return m_pNativeImagePtr ? const_cast<Kestravon::ImagePtr*>(&*m_pNativeImagePtr) : nullptr;
}

std::shared_ptr<ManagedChunkData> ManagedImage::ChunkData() const {
  // Called only for its check: the chunk wrapper dereferences the handle in its constructor.
  Native();
  return std::make_shared<ManagedChunkData>(*m_pNativeImagePtr);
}

void* ManagedImage::NativeData() const { return Native().GetData(); }
void* ManagedImage::PrivateData() const { return Native().GetPrivateData(); }
intptr_t ManagedImage::DataPtr() const { return reinterpret_cast<intptr_t>(Native().GetData()); }

// Copies the pixels on the first call and keeps the vector, so later calls return the same shared
// object and a caller's change to it is seen by the others. The native pixels are not affected by
// such changes.
std::shared_ptr<std::vector<uint8_t>> ManagedImage::ManagedData() const {
  if (!m_data) {
    const uint32_t size = DataSize();
    auto data = std::make_shared<std::vector<uint8_t>>(size);
    // An image without bytes gives an empty vector, and the copy is skipped because the source
    // pointer may then be null.
    if (size > 0) std::memcpy(data->data(), NativeData(), size);
    m_data = std::move(data);
  }
  return m_data;
}

uint64_t ManagedImage::ID() const { return Native().GetID(); }
uint32_t ManagedImage::Width() const { return Narrow(Native().GetWidth()); }
uint32_t ManagedImage::Height() const { return Narrow(Native().GetHeight()); }
uint32_t ManagedImage::Stride() const { return Narrow(Native().GetStride()); }
uint32_t ManagedImage::BitsPerPixel() const { return Narrow(Native().GetBitsPerPixel()); }
uint32_t ManagedImage::OffsetX() const { return Narrow(Native().GetOffsetX()); }
uint32_t ManagedImage::OffsetY() const { return Narrow(Native().GetOffsetY()); }
uint32_t ManagedImage::XPadding() const { return Narrow(Native().GetXPadding()); }
uint32_t ManagedImage::YPadding() const { return Narrow(Native().GetYPadding()); }
uint64_t ManagedImage::FrameID() const { return Native().GetFrameID(); }
uint32_t ManagedImage::PayloadType() const { return Narrow(Native().GetPayloadType()); }
uint32_t ManagedImage::TLPayloadType() const { return static_cast<uint32_t>(Native().GetTLPayloadType()); }
uint32_t ManagedImage::ValidPayloadSize() const { return Narrow(Native().GetValidPayloadSize()); }
uint64_t ManagedImage::ChunkLayoutID() const { return Native().GetChunkLayoutID(); }
uint64_t ManagedImage::TimeStamp() const { return Native().GetTimeStamp(); }
uint64_t ManagedImage::TLPixelFormat() const { return Native().GetTLPixelFormat(); }
std::string ManagedImage::PixelFormatName() const { return ToManaged(Native().GetPixelFormatName()); }
PixelFormatEnums ManagedImage::PixelFormat() const { return static_cast<PixelFormatEnums>(Native().GetPixelFormat()); }
bool ManagedImage::IsIncomplete() const { return Native().IsIncomplete(); }
uint32_t ManagedImage::DataSize() const { return Narrow(Native().GetBufferSize()); }

KestravonNET::ImageStatus ManagedImage::ImageStatus() const {
  return static_cast<KestravonNET::ImageStatus>(Native().GetImageStatus());
}

bool ManagedImage::HasCRC() const { return Native().HasCRC(); }
bool ManagedImage::CheckCRC() const { return Native().CheckCRC(); }
bool ManagedImage::IsInUse() const { return Native().IsInUse(); }
uint32_t ManagedImage::ImageSize() const { return Narrow(Native().GetImageSize()); }

ColorProcessingAlgorithm ManagedImage::GetColorProcessing() {
  // The liveness check stays outside NativeCall, so its exception does not pass through that
  // wrapper; Convert, Save and DeepCopy do the same.
  Kestravon::Image& image = Live();
  return Detail::NativeCall([&] { return static_cast<ColorProcessingAlgorithm>(image.GetColorProcessing()); });
}

// Goes through the public constructor, so a native operation that yields no image fails there
// instead of producing an empty wrapper.
std::shared_ptr<IManagedImage> ManagedImage::Wrap(const Kestravon::ImagePtr& converted) {
  return std::make_shared<ManagedImage>(converted);
}

std::shared_ptr<IManagedImage> ManagedImage::Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm) {
  Kestravon::Image& image = Live();
  return Detail::NativeCall([&] { return Wrap(image.Convert(ToNative(format), ToNative(colorAlgorithm))); });
}

std::shared_ptr<IManagedImage> ManagedImage::Convert(PixelFormatEnums format) {
  return Convert(format, ColorProcessingAlgorithm::DEFAULT);
}

std::shared_ptr<IManagedImage> ManagedImage::ExtractPolarization(PolarizationAlgorithm polarizationAlgorithm,
                                                                 PolarizationResolution polarizationResolution) {
  Kestravon::Image& image = Live();
  return Detail::NativeCall([&] {
    return Wrap(image.ExtractPolarization(static_cast<Kestravon::PolarizationAlgorithm>(polarizationAlgorithm),
                                          static_cast<Kestravon::PolarizationResolution>(polarizationResolution)));
  });
}

// Unlike Dispose, this also calls Release on the native image itself. A second call finds the
// optional empty and returns at once.
void ManagedImage::Release() {
  if (!m_pNativeImagePtr) return;
  Detail::NativeCall([&] {
    // If this throws, the lines below are skipped, so the handle is kept and the bitmap view stays
    // attached.
    if (m_pNativeImagePtr->IsValid()) (*m_pNativeImagePtr)->Release();
    DetachBitmap();
    m_pNativeImagePtr.reset();
  });
}

// Gives up only this object's handle; other holders of the same native image keep theirs. The view
// is detached while the handle is still held, before the pixel memory can go. Repeating the call
// changes nothing.
void ManagedImage::Dispose() {
  DetachBitmap();
  m_pNativeImagePtr.reset();
}

uint32_t ManagedImage::GetBufferSize() {
  Kestravon::Image& image = Live();
  return Detail::NativeCall([&] { return Narrow(image.GetBufferSize()); });
}

// Separates three failures in order: a null pointer, an image of another implementation, whose
// native handle cannot be reached, and a wrapper that no longer holds an image.
const ManagedImage& ManagedImage::SourceOf(const std::shared_ptr<IManagedImage>& image) {
  if (!image) throw Runtime::NullReferenceException();
  const auto* source = dynamic_cast<const ManagedImage*>(image.get());
  if (!source) throw Runtime::InvalidCastException();
  Detail::RequireLiveImage(source->HoldsImage());
  return *source;
}

void ManagedImage::DeepCopy(const std::shared_ptr<IManagedImage>& srcImage) {
  Kestravon::Image& image = Live();
  const ManagedImage& source = SourceOf(srcImage);
  Detail::NativeCall([&] {
    // This local handle holds on to the source's native image until the copy and the view rebuild
    // are done.
    const Kestravon::ImagePtr from = *source.m_pNativeImagePtr;
    image.DeepCopy(from);
    // The copy may have moved the pixels or changed their geometry, so the view is rebuilt
    // afterwards.
    UpdateBitmap();
  });
}

void ManagedImage::ResetImage(uint32_t width, uint32_t height, uint32_t offsetX, uint32_t offsetY,
                              PixelFormatEnums pixelFormat, void* pData) {
  Kestravon::Image& image = Live();
  Detail::NativeCall([&] { image.ResetImage(width, height, offsetX, offsetY, ToNative(pixelFormat), pData); });
  // The cached byte copy describes the old pixels. Dropping it makes the next ManagedData call
  // copy again; a vector already handed out stays valid with its old contents.
  m_data.reset();
  UpdateBitmap();
}

void ManagedImage::ResetImage(uint32_t width, uint32_t height, uint32_t offsetX, uint32_t offsetY,
                              PixelFormatEnums pixelFormat) {
  Kestravon::Image& image = Live();
  Detail::NativeCall([&] { image.ResetImage(width, height, offsetX, offsetY, ToNative(pixelFormat)); });
  m_data.reset();
  UpdateBitmap();
}

// Fills the caller's statistics object in place. The image is checked before the argument, and
// Record() throws if the statistics object was disposed.
void ManagedImage::CalculateStatistics(const std::shared_ptr<ManagedImageStatistics>& statistics) {
  Kestravon::Image& image = Live();
  if (!statistics) throw Runtime::NullReferenceException();
  Kestravon::ImageStatistics& record = statistics->Record();
  Detail::NativeCall([&] { image.CalculateStatistics(record); });
}

// Shared body of the Save overloads that take options. Record is the native option struct and
// Option its managed counterpart; the type of Record selects the native Save overload.
template <class Record, class Option>
void ManagedImage::SaveWith(const std::string& fileName, const std::shared_ptr<Option>& option) {
  Kestravon::Image& image = Live();
  // The converted name is a local outside the lambda because the native call receives only a
  // pointer into it.
  const std::string name = StringTools::MarshalString(fileName);
  Detail::NativeCall([&] {
    Record record;
    Translate::ToZeroedNative(option, record);
    image.Save(name.c_str(), record);
  });
}

// This overload and the six after it differ only in the native record they name.
void ManagedImage::Save(const std::string& fileName, const std::shared_ptr<BmpOption>& option) {
  SaveWith<Kestravon::BMPOption>(fileName, option);
}
void ManagedImage::Save(const std::string& fileName, const std::shared_ptr<Jpg2Option>& option) {
  SaveWith<Kestravon::JPG2Option>(fileName, option);
}
void ManagedImage::Save(const std::string& fileName, const std::shared_ptr<JpegOption>& option) {
  SaveWith<Kestravon::JPEGOption>(fileName, option);
}
void ManagedImage::Save(const std::string& fileName, const std::shared_ptr<TiffOption>& option) {
  SaveWith<Kestravon::TIFFOption>(fileName, option);
}
void ManagedImage::Save(const std::string& fileName, const std::shared_ptr<PgmOption>& option) {
  SaveWith<Kestravon::PGMOption>(fileName, option);
}
void ManagedImage::Save(const std::string& fileName, const std::shared_ptr<PpmOption>& option) {
  SaveWith<Kestravon::PPMOption>(fileName, option);
}
void ManagedImage::Save(const std::string& fileName, const std::shared_ptr<PngOption>& option) {
  SaveWith<Kestravon::PNGOption>(fileName, option);
}

void ManagedImage::Save(const std::string& fileName, ImageFileFormat format) {
  Kestravon::Image& image = Live();
  const std::string name = StringTools::MarshalString(fileName);
  Detail::NativeCall([&] { image.Save(name.c_str(), Translate::translate(format)); });
}

void ManagedImage::Save(const std::string& fileName) { Save(fileName, ImageFileFormat::FromFileExtension); }

// Changes a setting of the native image class, not of one image, so no live handle is required.
void ManagedImage::SetDefaultColorProcessing(ColorProcessingAlgorithm colorAlgorithm) {
  Detail::NativeCall([&] { Kestravon::Image::SetDefaultColorProcessing(ToNative(colorAlgorithm)); });
}

ColorProcessingAlgorithm ManagedImage::GetDefaultColorProcessing() {
  return Detail::NativeCall(
      [] { return static_cast<ColorProcessingAlgorithm>(Kestravon::Image::GetDefaultColorProcessing()); });
}

std::string ManagedImage::GetImageStatusDescription(KestravonNET::ImageStatus status) {
  return Detail::NativeCall([&] {
    return ToManaged(Kestravon::Image::GetImageStatusDescription(static_cast<Kestravon::ImageStatus>(status)));
  });
}

}  // namespace KestravonNET
