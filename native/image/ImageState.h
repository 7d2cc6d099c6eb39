#pragma once
// What an image holds: its geometry, its memory and where that memory came
// from, and its transport metadata. Shared by the image, its converters and
// the library's streams.

#include <Kestravon/ChunkData.h>
#include <Kestravon/Image.h>

#include "image/PixelFormatTable.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace Kestravon::Detail {

struct ImageState {
  ImageState();
  ~ImageState();
  ImageState(const ImageState&) = delete;
  ImageState& operator=(const ImageState&) = delete;

  // Geometry.
  const PixelFormatInfo* info;  // never null; UNKNOWN_PIXELFORMAT when empty
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t offsetX = 0;
  uint64_t offsetY = 0;
  uint64_t xPadding = 0;
  uint64_t yPadding = 0;
  ImageGeometry geometry;

  // The pixels: data points at GetImageSize() bytes (and bufferSize in all).
  uint8_t* data = nullptr;
  uint64_t bufferSize = 0;

  // Metadata.
  uint64_t id;
  uint64_t frameId = 0;
  uint64_t timestamp = 0;
  uint64_t payloadType = 0;
  PayloadTypeInfoIDs tlPayloadType = PayloadTypeInfoIDs::PAYLOAD_TYPE_UNKNOWN;
  uint64_t tlPixelFormat = 0;
  uint64_t validPayloadSize = 0;
  uint64_t chunkLayoutId = 0;
  bool incomplete = false;
  ImageStatus status = ImageStatus::IMAGE_NO_ERROR;
  void* privateData = nullptr;
  ColorProcessingAlgorithm colorProcessing = ColorProcessingAlgorithm::DEFAULT;
  ChunkData chunkData;

  // Sets format and geometry (zero padding) and points data at pData, which
  // must hold dataSize bytes (unchecked when dataSize is kUnknownSize).
  // Memory the image holds is let go unless pData points into it. A null
  // pData gives the image owned memory, zeroed when zero is set.
  static constexpr uint64_t kUnknownSize = ~uint64_t{0};
  void Reset(PixelFormatEnums format, uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
             uint8_t* pData, uint64_t dataSize, bool zero = true);

  // A buffer lent by a stream: giveBack runs exactly once, when the image
  // lets go of it (Release, a reset elsewhere, destruction). Geometry is set
  // afterwards with Describe.
  void AdoptStreamBuffer(uint8_t* buffer, uint64_t size, std::function<void()> giveBack);
  // The layout of the held buffer as the transport reports it; refuses
  // (KESTRAVON_ERR_INVALID_BUFFER) a layout larger than the buffer. A
  // payloadSize (the bytes delivered) of exactly the bit stream's length
  // makes packed rows that are not whole bytes run on, as Reset does.
  void Describe(PixelFormatEnums format, uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                uint64_t xPadding, uint64_t yPadding, uint64_t payloadSize = kUnknownSize);

  // Copies every metadata field of another image except memory and geometry.
  void CopyMetadataFrom(const ImageState& other);
  // Gives a held stream buffer back now; the image becomes empty.
  void GiveBackStreamBuffer();
  bool HoldsStreamBuffer() const { return static_cast<bool>(giveBack_); }
  // Let go of every memory block except one containing keep.
  void LetGoOfMemoryUnlessContains(const uint8_t* keep);
  // Owned memory of at least size bytes (reused when large enough).
  uint8_t* OwnedMemory(uint64_t size, bool zero);
  // Owned memory holding a copy of size bytes at source, which may lie in
  // the memory this image owns.
  uint8_t* OwnedCopyOf(const uint8_t* source, uint64_t size);
  bool OwnsMemoryAt(const uint8_t* p) const;

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> owned_;
  uint64_t ownedSize_ = 0;
  uint8_t* stream_ = nullptr;
  uint64_t streamSize_ = 0;
  std::function<void()> giveBack_;
};

// The next image ID of the process.
uint64_t NextImageId();

// An image's state, for the library's streams, converters and file writers.
struct ImageAccess {
  static ImageState& State(const Image& image) { return *image.state_; }
};

}  // namespace Kestravon::Detail
