#include "image/ImageState.h"

#include <Kestravon/Exception.h>

#include <atomic>
#include <cstring>
#include <string>
#include <utility>

namespace Kestravon::Detail {

namespace {

// Tests the half-open range from block to block + size. A block at 1000 with size 16 contains 1015
// but not 1016. Comparing the distance with size avoids computing the end address, which could
// wrap; a null pointer or size 0 gives false.
bool Contains(const uint8_t* block, uint64_t size, const uint8_t* p) {
  const auto begin = reinterpret_cast<uintptr_t>(block), at = reinterpret_cast<uintptr_t>(p);
  return block && p && at >= begin && at - begin < size;
}

}  // namespace

// Numbers start at 1. Relaxed order is enough because only the uniqueness of the number matters,
// not its order against other memory.
uint64_t NextImageId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

ImageState::ImageState() : info(FindPixelFormat(PixelFormatEnums::UNKNOWN_PIXELFORMAT)), id(NextImageId()) {}

// Runs the hook directly, as there is no point in clearing fields that are about to vanish. owned_
// frees its own block afterwards.
ImageState::~ImageState() {
  if (!giveBack_) return;
  try {
    giveBack_();
  } catch (...) {
    // A destructor never throws; the stream reports its own failures.
  }
}

uint8_t* ImageState::OwnedMemory(uint64_t size, bool zero) {
  if (size > ownedSize_ || !owned_) {
    if (size > static_cast<uint64_t>(SIZE_MAX))
      KESTRAVON_THROW(KESTRAVON_ERR_IM_MALLOC, "Image memory does not fit the address space");
    auto* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!block)
      KESTRAVON_THROW(KESTRAVON_ERR_IM_MALLOC,
                      ("Cannot allocate " + std::to_string(size) + " bytes of image memory").c_str());
    owned_.reset(block);
    ownedSize_ = size;
  }
  if (zero && size) std::memset(owned_.get(), 0, size);
  return owned_.get();
}

uint8_t* ImageState::OwnedCopyOf(const uint8_t* source, uint64_t size) {
  if (size == 0) return OwnedMemory(0, false);
  if (!OwnsMemoryAt(source) && size <= ownedSize_ && owned_) {
    std::memcpy(owned_.get(), source, size);
    return owned_.get();
  }
  auto* block = static_cast<uint8_t*>(std::malloc(size));
  if (!block)
    KESTRAVON_THROW(KESTRAVON_ERR_IM_MALLOC,
                    ("Cannot allocate " + std::to_string(size) + " bytes of image memory").c_str());
  std::memcpy(block, source, size);
  owned_.reset(block);  // the old block goes only after the copy
  ownedSize_ = size;
  return block;
}

bool ImageState::OwnsMemoryAt(const uint8_t* p) const { return Contains(owned_.get(), ownedSize_, p); }

// Passing null lets go of everything. Caller memory is not tracked, so data is left alone when it
// points there.
void ImageState::LetGoOfMemoryUnlessContains(const uint8_t* keep) {
  if (!Contains(owned_.get(), ownedSize_, keep)) {
    // data must be tested before the block is released, while its address range is still known.
    if (Contains(owned_.get(), ownedSize_, data)) data = nullptr;
    owned_.reset();
    ownedSize_ = 0;
  }
  if (giveBack_ && !Contains(stream_, streamSize_, keep)) GiveBackStreamBuffer();
}

void ImageState::GiveBackStreamBuffer() {
  if (!giveBack_) return;
  // The hook is moved out and the member cleared before anything else, so a nested call returns at
  // once and the hook cannot run twice, even if it throws.
  std::function<void()> hook = std::move(giveBack_);
  giveBack_ = nullptr;
  // The second test catches an empty or null buffer, for which Contains is false. If data points
  // elsewhere, the layout describes other memory and must stay.
  if (Contains(stream_, streamSize_, data) || data == stream_) {
    data = nullptr;
    bufferSize = 0;
    info = FindPixelFormat(PixelFormatEnums::UNKNOWN_PIXELFORMAT);
    width = height = xPadding = yPadding = 0;
    geometry = ImageGeometry{};
    validPayloadSize = 0;
    tlPixelFormat = 0;
  }
  stream_ = nullptr;
  streamSize_ = 0;
  // Comes last: once the hook has run the buffer belongs to the stream again, so nothing here may
  // still refer to it.
  hook();
}

void ImageState::Reset(PixelFormatEnums format, uint64_t newWidth, uint64_t newHeight, uint64_t newOffsetX,
                       uint64_t newOffsetY, uint8_t* pData, uint64_t dataSize, bool zero) {
  const PixelFormatInfo& newInfo = PixelFormatInfoOf(format);
  ImageGeometry newGeometry = ComputeGeometry(newInfo, newWidth, newHeight, 0);
  uint64_t size = newGeometry.imageSize;
  // Packed rows that are not whole bytes: a buffer of exactly the bit
  // stream's length holds them running on; one of a whole-byte row each
  // keeps them byte-aligned. Only a given length tells the two apart.
  const ImageGeometry continuous = ComputeContinuousGeometry(newInfo, newWidth, newHeight);
  if (pData && dataSize != kUnknownSize && continuous.continuous && dataSize == continuous.imageSize) {
    newGeometry = continuous;
    size = continuous.imageSize;
  }
  if (!newInfo.HasFixedSize()) {
    if (newInfo.kind == FormatKind::None) {
      if (newWidth != 0 || newHeight != 0)
        KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "An image of UNKNOWN_PIXELFORMAT cannot have pixels");
    } else {
      if (dataSize == kUnknownSize)
        KESTRAVON_THROW(KESTRAVON_ERR_IM_NOT_SUPPORTED,
                        (std::string("The size of a ") + newInfo.name +
                         " image is not fixed by its geometry: give the length of its data")
                            .c_str());
      size = dataSize;
    }
  }
  if (pData && dataSize != kUnknownSize && dataSize < size)
    KESTRAVON_THROW(
        KESTRAVON_ERR_INVALID_BUFFER,
        (std::string("A ") + std::to_string(newWidth) + " x " + std::to_string(newHeight) + " " + newInfo.name +
         " image needs " + std::to_string(size) + " bytes" +
         (continuous.continuous ? " (or exactly " + std::to_string(continuous.imageSize) + " with its rows running on)"
                                : std::string()) +
         "; the buffer holds " + std::to_string(dataSize))
            .c_str());

  if (pData) {
    LetGoOfMemoryUnlessContains(pData);
    data = pData;
    bufferSize = dataSize == kUnknownSize ? size : dataSize;
  } else {
    uint8_t* memory = OwnedMemory(size, zero);
    LetGoOfMemoryUnlessContains(memory);
    data = memory;
    bufferSize = size;
  }
  info = &newInfo;
  width = newWidth;
  height = newHeight;
  offsetX = newOffsetX;
  offsetY = newOffsetY;
  xPadding = yPadding = 0;
  geometry = newGeometry;
  if (!newInfo.HasFixedSize()) geometry.imageSize = size;
  tlPixelFormat = newInfo.code;
  const bool hasPixels = newInfo.kind != FormatKind::None;
  const auto payload = newInfo.kind == FormatKind::Jpeg ? PayloadTypeInfoIDs::PAYLOAD_TYPE_JPEG
                       : hasPixels                      ? PayloadTypeInfoIDs::PAYLOAD_TYPE_IMAGE
                                                        : PayloadTypeInfoIDs::PAYLOAD_TYPE_UNKNOWN;
  tlPayloadType = payload;
  payloadType = static_cast<uint64_t>(payload);
  validPayloadSize = size;
}

// The previous buffer goes back before the new one is recorded, because both use the same members.
// The image has no pixels until Describe sets the layout.
void ImageState::AdoptStreamBuffer(uint8_t* buffer, uint64_t size, std::function<void()> hook) {
  LetGoOfMemoryUnlessContains(nullptr);
  stream_ = buffer;
  streamSize_ = size;
  giveBack_ = std::move(hook);
  data = buffer;
  bufferSize = size;
  info = FindPixelFormat(PixelFormatEnums::UNKNOWN_PIXELFORMAT);
  width = height = xPadding = yPadding = 0;
  geometry = ImageGeometry{};
}

void ImageState::Describe(PixelFormatEnums format, uint64_t newWidth, uint64_t newHeight, uint64_t newOffsetX,
                          uint64_t newOffsetY, uint64_t newXPadding, uint64_t newYPadding, uint64_t payloadSize) {
  const PixelFormatInfo& newInfo = PixelFormatInfoOf(format);
  ImageGeometry newGeometry = ComputeGeometry(newInfo, newWidth, newHeight, newXPadding);
  if (newXPadding == 0 && payloadSize != kUnknownSize) {
    const ImageGeometry continuous = ComputeContinuousGeometry(newInfo, newWidth, newHeight);
    if (continuous.continuous && payloadSize == continuous.imageSize) newGeometry = continuous;
  }
  if (!newInfo.HasFixedSize()) newGeometry.imageSize = bufferSize;
  uint64_t needed = 0;
  if (__builtin_add_overflow(newGeometry.imageSize, newYPadding, &needed) || needed > bufferSize)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER,
                    (std::string("The delivered ") + newInfo.name + " layout needs more than the " +
                     std::to_string(bufferSize) + " bytes of its buffer")
                        .c_str());
  info = &newInfo;
  width = newWidth;
  height = newHeight;
  offsetX = newOffsetX;
  offsetY = newOffsetY;
  xPadding = newXPadding;
  yPadding = newYPadding;
  geometry = newGeometry;
  tlPixelFormat = newInfo.code;
}

// tlPixelFormat is not copied here because it goes with the geometry; DeepCopy sets it itself.
void ImageState::CopyMetadataFrom(const ImageState& other) {
  id = other.id;
  frameId = other.frameId;
  timestamp = other.timestamp;
  payloadType = other.payloadType;
  tlPayloadType = other.tlPayloadType;
  validPayloadSize = other.validPayloadSize;
  chunkLayoutId = other.chunkLayoutId;
  incomplete = other.incomplete;
  status = other.status;
  colorProcessing = other.colorProcessing;
  chunkData = other.chunkData;
}

}  // namespace Kestravon::Detail
