#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>

#include "image/ImageState.h"
#include "image/convert/ImageConverter.h"
#include "image/convert/Polarization.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Kestravon {

namespace {

// Kept as a plain integer so that threads can read and replace it atomically. It never holds
// DEFAULT, because SetDefaultColorProcessing swaps that for a concrete algorithm first.
std::atomic<int32_t> gDefaultColorProcessing{static_cast<int32_t>(ColorProcessingAlgorithm::HQ_LINEAR)};

// An enum can carry any integer after a cast, so the number itself is checked.
// WEIGHTED_DIRECTIONAL_FILTER is the upper bound: an enumerator numbered above it is refused until
// this line changes.
bool IsAlgorithm(ColorProcessingAlgorithm algorithm) {
  const auto n = static_cast<int32_t>(algorithm);
  return n >= 0 && n <= static_cast<int32_t>(ColorProcessingAlgorithm::WEIGHTED_DIRECTIONAL_FILTER);
}

constexpr uint64_t kUnknown = Detail::ImageState::kUnknownSize;

}  // namespace

Image::Image() : state_(std::make_unique<Detail::ImageState>()) {}

Image::~Image() = default;

ImagePtr Image::Create() { return ImagePtr(std::shared_ptr<Image>(new Image)); }

ImagePtr Image::Create(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                       PixelFormatEnums pixelFormat) {
  ImagePtr image = Create();
  image->ResetImage(width, height, offsetX, offsetY, pixelFormat);
  return image;
}

ImagePtr Image::Create(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                       PixelFormatEnums pixelFormat, void* pData) {
  ImagePtr image = Create();
  image->ResetImage(width, height, offsetX, offsetY, pixelFormat, pData);
  return image;
}

ImagePtr Image::Create(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                       PixelFormatEnums pixelFormat, void* pData, uint64_t dataSize) {
  ImagePtr image = Create();
  image->ResetImage(width, height, offsetX, offsetY, pixelFormat, pData, dataSize);
  return image;
}

// With no memory given, Reset allocates a zeroed block that the image owns. Formats whose size
// does not follow from their geometry are refused here, since no data length is passed.
void Image::ResetImage(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                       PixelFormatEnums pixelFormat) {
  state_->Reset(pixelFormat, width, height, offsetX, offsetY, nullptr, kUnknown);
}

// The image only points at pData and does not copy or free it, so the caller must keep the memory
// alive while the image uses it. Its length is unknown, so Reset cannot check it and takes the
// computed image size as the buffer size. A null pData acts like the overload without one.
void Image::ResetImage(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                       PixelFormatEnums pixelFormat, void* pData) {
  state_->Reset(pixelFormat, width, height, offsetX, offsetY, static_cast<uint8_t*>(pData), kUnknown);
}

void Image::ResetImage(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                       PixelFormatEnums pixelFormat, void* pData, uint64_t dataSize) {
  // The largest 64-bit value is the mark for an unknown length and would switch off the length
  // check in Reset. Passing one less keeps the check on.
  if (dataSize == kUnknown) --dataSize;  // a real length, however large
  state_->Reset(pixelFormat, width, height, offsetX, offsetY, static_cast<uint8_t*>(pData), dataSize);
}

// Affects only a buffer lent by a stream. Owned memory and memory supplied by the caller stay as
// they are, and a second call does nothing.
void Image::Release() { state_->GiveBackStreamBuffer(); }

void Image::DeepCopy(const ImagePtr& source) {
  const Detail::ImageState& from = Detail::ImageAccess::State(*source);
  Detail::ImageState& to = *state_;
  if (&from == &to) return;
  // The whole buffer travels, so chunk data after the pixels survives the copy.
  uint8_t* memory = to.OwnedCopyOf(from.data, from.bufferSize);
  to.LetGoOfMemoryUnlessContains(memory);
  to.data = memory;
  to.bufferSize = from.bufferSize;
  to.info = from.info;
  to.width = from.width;
  to.height = from.height;
  to.offsetX = from.offsetX;
  to.offsetY = from.offsetY;
  to.xPadding = from.xPadding;
  to.yPadding = from.yPadding;
  to.geometry = from.geometry;
  to.tlPixelFormat = from.tlPixelFormat;
  to.CopyMetadataFrom(from);
}

ImagePtr Image::Convert(PixelFormatEnums format, ColorProcessingAlgorithm algorithm) const {
  ImagePtr result = Create();
  Detail::ConvertImage(*state_, Detail::ImageAccess::State(*result), format, algorithm);
  return result;
}

void Image::Convert(Image& destination, PixelFormatEnums format, ColorProcessingAlgorithm algorithm) const {
  if (&destination != this) {
    Detail::ConvertImage(*state_, *destination.state_, format, algorithm);
    return;
  }
  // Into itself: convert aside, then take the result's state (the old one,
  // with any stream buffer it held, goes with the temporary).
  ImagePtr result = Convert(format, algorithm);
  // The whole state object changes hands, so a reference taken earlier from GetChunkData() refers
  // to the old state and dies with the temporary.
  std::swap(destination.state_, result->state_);
}

ImagePtr Image::ExtractPolarization(PolarizationAlgorithm algorithm, PolarizationResolution resolution) const {
  ImagePtr result = Create();
  Detail::ExtractPolarization(*state_, Detail::ImageAccess::State(*result), algorithm, resolution);
  return result;
}

uint64_t Image::GetID() const { return state_->id; }
void* Image::GetData() const { return state_->data; }
void* Image::GetPrivateData() const { return state_->privateData; }
// Can be larger than GetImageSize(): the buffer may carry further bytes, such as chunk data, after
// the pixels.
uint64_t Image::GetBufferSize() const { return state_->bufferSize; }
uint64_t Image::GetImageSize() const { return state_->geometry.imageSize; }
uint64_t Image::GetWidth() const { return state_->width; }
uint64_t Image::GetHeight() const { return state_->height; }
uint64_t Image::GetStride() const { return state_->geometry.stride; }
uint64_t Image::GetBitsPerPixel() const { return state_->info->bitsPerPixel; }
uint64_t Image::GetOffsetX() const { return state_->offsetX; }
uint64_t Image::GetOffsetY() const { return state_->offsetY; }
uint64_t Image::GetXPadding() const { return state_->xPadding; }
uint64_t Image::GetYPadding() const { return state_->yPadding; }
uint64_t Image::GetFrameID() const { return state_->frameId; }
uint64_t Image::GetTimeStamp() const { return state_->timestamp; }
uint64_t Image::GetPayloadType() const { return state_->payloadType; }
PayloadTypeInfoIDs Image::GetTLPayloadType() const { return state_->tlPayloadType; }
uint64_t Image::GetValidPayloadSize() const { return state_->validPayloadSize; }
uint64_t Image::GetChunkLayoutID() const { return state_->chunkLayoutId; }
uint64_t Image::GetTLPixelFormat() const { return state_->tlPixelFormat; }

// A code of 0 means that no transport format is known, as in an image that has just given back its
// stream buffer.
PixelFormatNamespaceID Image::GetTLPixelFormatNamespace() const {
  return state_->tlPixelFormat ? PixelFormatNamespaceID::KESTRAVON_PIXELFORMAT_NAMESPACE_PFNC_32BIT
                               : PixelFormatNamespaceID::KESTRAVON_PIXELFORMAT_NAMESPACE_UNKNOWN;
}

PixelFormatEnums Image::GetPixelFormat() const { return state_->info->format; }
GenICam::gcstring Image::GetPixelFormatName() const { return state_->info->name; }
bool Image::IsIncomplete() const { return state_->incomplete; }
ImageStatus Image::GetImageStatus() const { return state_->status; }
bool Image::HasCRC() const { return state_->chunkData.Has(ChunkData::Value::CRC); }

// Computes zlib's CRC-32 over the pixel bytes and compares it with the one in the chunk data.
// False means either a mismatch or that there is no CRC, so callers who need to tell these apart
// must ask HasCRC() first.
bool Image::CheckCRC() const {
  if (!HasCRC()) return false;
  uLong crc = crc32(0L, Z_NULL, 0);
  const uint8_t* p = state_->data;
  // The smaller of the two sizes bounds the read, so a geometry larger than the buffer cannot lead
  // past its end.
  for (uint64_t left = std::min(state_->geometry.imageSize, state_->bufferSize); left > 0;) {
    // zlib takes the length as a uInt, usually 32 bits, so a large image goes through in steps of
    // at most 1 GiB. An image of 2.5 GiB takes three: 1, 1 and 0.5 GiB.
    const auto chunk = static_cast<uInt>(std::min<uint64_t>(left, 1u << 30));
    crc = crc32(crc, p, chunk);
    p += chunk;
    left -= chunk;
  }
  // uLong is 64 bits wide on some platforms, so both sides are cut to the 32 bits a CRC has.
  return static_cast<uint32_t>(crc) == static_cast<uint32_t>(state_->chunkData.GetCRC());
}

// True only while a stream's buffer is held; memory supplied by the caller does not count.
bool Image::IsInUse() const { return state_->HoldsStreamBuffer(); }
const ChunkData& Image::GetChunkData() const { return state_->chunkData; }
// May return DEFAULT, the value a new state starts with; it is not resolved here.
ColorProcessingAlgorithm Image::GetColorProcessing() const { return state_->colorProcessing; }

void Image::SetColorProcessing(ColorProcessingAlgorithm algorithm) {
  if (!IsAlgorithm(algorithm)) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Unknown colour processing algorithm");
  state_->colorProcessing = algorithm;
}

void Image::SetDefaultColorProcessing(ColorProcessingAlgorithm algorithm) {
  if (!IsAlgorithm(algorithm)) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Unknown colour processing algorithm");
  if (algorithm == ColorProcessingAlgorithm::DEFAULT) algorithm = ColorProcessingAlgorithm::HQ_LINEAR;
  gDefaultColorProcessing.store(static_cast<int32_t>(algorithm));
}

ColorProcessingAlgorithm Image::GetDefaultColorProcessing() {
  return static_cast<ColorProcessingAlgorithm>(gDefaultColorProcessing.load());
}

const char* Image::GetImageStatusDescription(ImageStatus status) {
  switch (status) {
#define KESTRAVON_IMAGE_STATUS(name, number, text) \
  case ImageStatus::name:                          \
    return text;
#include <Kestravon/ImageStatus.def>
#undef KESTRAVON_IMAGE_STATUS
  }
  return "Unknown image status";
}

}  // namespace Kestravon
