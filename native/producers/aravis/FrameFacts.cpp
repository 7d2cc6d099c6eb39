/*
 * Translates plain values about a filled Aravis buffer into the library's frame description. Two
 * tables map the buffer status and the payload type; for payloads that start with an image,
 * DescribeFrame then copies the geometry and holds the size from ImageBytes against the buffer's
 * capacity and the bytes received. Nothing is kept between calls.
 */
#include "producers/aravis/FrameFacts.h"

#include <arv.h>

#include <limits>

namespace Kestravon::Aravis {

namespace {

// Image status numbers of the library (Kestravon/ImageStatus.def).
constexpr int32_t kUnknownError = -1;
constexpr int32_t kNoError = 0;
constexpr int32_t kDataOverflow = 2;
constexpr int32_t kMissingPackets = 3;
constexpr int32_t kPacketIdInconsistent = 6;
constexpr int32_t kDataIncomplete = 9;
constexpr int32_t kInfoInconsistent = 10;

struct StatusEntry {
  ArvBufferStatus aravis;
  int32_t status;
};
// Aravis's buffer states and the image status each becomes; every state but
// success is an incomplete frame.
constexpr StatusEntry kStatuses[] = {
    {ARV_BUFFER_STATUS_SUCCESS, kNoError},
    {ARV_BUFFER_STATUS_CLEARED, kDataIncomplete},
    {ARV_BUFFER_STATUS_TIMEOUT, kDataIncomplete},
    {ARV_BUFFER_STATUS_MISSING_PACKETS, kMissingPackets},
    {ARV_BUFFER_STATUS_WRONG_PACKET_ID, kPacketIdInconsistent},
    {ARV_BUFFER_STATUS_SIZE_MISMATCH, kDataOverflow},
    {ARV_BUFFER_STATUS_FILLING, kDataIncomplete},
    {ARV_BUFFER_STATUS_ABORTED, kDataIncomplete},
    {ARV_BUFFER_STATUS_UNKNOWN, kUnknownError},
};

// One payload type in both numberings. The image flag decides whether DescribeFrame fills in
// geometry and checks sizes at all.
struct PayloadEntry {
  ArvBufferPayloadType aravis;
  uint32_t payloadType;  // the library's PayloadTypeInfoIDs
  bool image;            // the data starts with an image of the buffer's geometry
};
constexpr PayloadEntry kPayloads[] = {
    {ARV_BUFFER_PAYLOAD_TYPE_NO_DATA, 0, false},   {ARV_BUFFER_PAYLOAD_TYPE_IMAGE, 1, true},
    {ARV_BUFFER_PAYLOAD_TYPE_RAWDATA, 2, false},   {ARV_BUFFER_PAYLOAD_TYPE_FILE, 3, false},
    {ARV_BUFFER_PAYLOAD_TYPE_CHUNK_DATA, 4, true}, {ARV_BUFFER_PAYLOAD_TYPE_EXTENDED_CHUNK_DATA, 1001, true},
    {ARV_BUFFER_PAYLOAD_TYPE_JPEG, 5, false},      {ARV_BUFFER_PAYLOAD_TYPE_JPEG2000, 6, false},
    {ARV_BUFFER_PAYLOAD_TYPE_H264, 7, false},      {ARV_BUFFER_PAYLOAD_TYPE_MULTIZONE_IMAGE, 9, false},
    {ARV_BUFFER_PAYLOAD_TYPE_MULTIPART, 10, true},
};

// False on overflow, in which case out holds the wrapped product and must not be used.
bool Multiply(uint64_t a, uint64_t b, uint64_t& out) { return !__builtin_mul_overflow(a, b, &out); }

}  // namespace

uint64_t ImageBytes(uint32_t pixelFormat, uint32_t width, uint32_t height, uint32_t paddingX, uint32_t paddingY) {
  // PFNC codes carry the bits per pixel in bits 16 to 23.
  const uint64_t bits = (pixelFormat >> 16) & 0xFF;
  if (bits == 0) return 0;
  // Widened to 64 bits first, so the row cannot wrap. A width of 5 at 12 bits gives (60 + 7) / 8 =
  // 8 bytes before paddingX.
  const uint64_t row = (uint64_t{width} * bits + 7) / 8 + paddingX;
  uint64_t rows = 0;
  // An overflow saturates instead of wrapping to a small number, which DescribeFrame would accept
  // as fitting the buffer.
  if (!Multiply(row, height, rows) || rows > std::numeric_limits<uint64_t>::max() - paddingY)
    return std::numeric_limits<uint64_t>::max();
  return rows + paddingY;
}

Producers::FrameInfo DescribeFrame(const BufferFacts& facts) {
  Producers::FrameInfo info;
  info.frameId = facts.frameId;
  info.timestamp = facts.timestamp;
  // Stays in place for a status the table lacks, so an unknown state counts as an incomplete
  // frame.
  info.status = kUnknownError;
  for (const StatusEntry& entry : kStatuses)
    if (entry.aravis == facts.status) info.status = entry.status;
  info.incomplete = info.status != kNoError;
  // Capped so that a reader who trusts this size stays inside the buffer.
  info.validPayloadSize = std::min(facts.received, facts.capacity);

  info.payloadType = 0;
  bool image = false;
  for (const PayloadEntry& entry : kPayloads) {
    if (entry.aravis != facts.payloadType) continue;
    info.payloadType = entry.payloadType;
    image = entry.image;
  }
  // Without an image the geometry keeps FrameInfo's defaults and the size checks below do not
  // apply.
  if (!image) return info;

  info.width = facts.width;
  info.height = facts.height;
  info.offsetX = facts.offsetX;
  info.offsetY = facts.offsetY;
  info.paddingX = facts.paddingX;
  info.paddingY = facts.paddingY;
  info.pixelFormat = facts.pixelFormat;
  // Little-endian trailers leave the chunk layout at its default, since the GigE Vision layout
  // would read their numbers in the wrong byte order.
  if (facts.hasChunks && facts.bigEndianChunks) {
    info.chunkLayout = Producers::ChunkLayout::GigEVision;
    info.chunkLayoutId = 1;
  }
  const uint64_t needed = ImageBytes(facts.pixelFormat, facts.width, facts.height, facts.paddingX, facts.paddingY);
  // Geometry that exceeds the buffer replaces whatever status was set, while short data only marks
  // a frame that was sound so far, so a more exact status such as missing packets survives. An
  // image of 100 x 100 at 8 bits needs 10000 bytes: a capacity of 8000 makes it inconsistent, a
  // capacity of 12000 with 9000 received makes it incomplete. An unknown pixel size needs 0 bytes
  // and passes both tests.
  if (needed > facts.capacity) {
    info.status = kInfoInconsistent;
    info.incomplete = true;
  } else if (needed > info.validPayloadSize && !info.incomplete) {
    info.status = kDataIncomplete;
    info.incomplete = true;
  }
  return info;
}

}  // namespace Kestravon::Aravis
