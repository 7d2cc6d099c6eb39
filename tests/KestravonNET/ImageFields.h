#pragma once
// Writes into a native image what only a stream or a chunk parser sets
// (through the image's internal state), so that tests of the object layer can
// see values the public operations never produce: sizes beyond 32 bits, transport metadata, chunk data, a lent
// stream buffer. Geometry fields are written as given, unchecked: an image
// changed that way is for reading its fields back, not its pixels.

#include <Kestravon/ChunkData.h>
#include <Kestravon/Image.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace KestravonTest {

struct ImageFields {
  std::optional<uint64_t> width;
  std::optional<uint64_t> height;
  std::optional<uint64_t> stride;
  std::optional<uint64_t> offsetX;
  std::optional<uint64_t> offsetY;
  std::optional<uint64_t> xPadding;
  std::optional<uint64_t> yPadding;
  std::optional<uint64_t> bufferSize;
  std::optional<uint64_t> imageSize;
  std::optional<uint64_t> frameId;
  std::optional<uint64_t> timestamp;
  std::optional<uint64_t> payloadType;
  std::optional<Kestravon::PayloadTypeInfoIDs> tlPayloadType;
  std::optional<uint64_t> tlPixelFormat;
  std::optional<uint64_t> validPayloadSize;
  std::optional<uint64_t> chunkLayoutId;
  std::optional<bool> incomplete;
  std::optional<Kestravon::ImageStatus> status;
  std::optional<void*> privateData;
};

// Writes the fields that are set.
void Overwrite(const Kestravon::ImagePtr& image, const ImageFields& fields);

// The image's chunk data record, to fill as chunk parsing would.
Kestravon::ChunkData& MutableChunkData(const Kestravon::ImagePtr& image);

// A native 4 x 4 Mono8 image over a buffer lent to it as a stream lends
// one, counting how often the buffer went back.
class StreamImage {
 public:
  StreamImage();
  StreamImage(const StreamImage&) = delete;
  StreamImage& operator=(const StreamImage&) = delete;

  Kestravon::ImagePtr native;
  int givenBack = 0;

 private:
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(16, 7);
};

}  // namespace KestravonTest
