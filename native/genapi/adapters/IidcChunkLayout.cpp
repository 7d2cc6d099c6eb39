// IIDC (1394 DCAM) chunk data, and the framing of IIDC event messages.
//
// What is implemented, from the open IIDC/1394 DCAM conventions as GenICam's
// IIDC binding uses them. The choices marked [uncertain] were made without a
// primary text at hand; they are made here and nowhere else:
// - Each chunk is its data followed by a 24-byte trailer: the chunk ID as a
//   16-byte GUID, the data length, and the bitwise complement of the length
//   (a validity check: a buffer of zeros or of image data does not pass it).
// - The chunks are walked from the end of the buffer, as GigE Vision chunks
//   are, and must cover the buffer exactly.
// - [uncertain] The length and its complement are 32-bit big-endian, like
//   every IIDC register quadlet.
// - [uncertain] The GUID is compared byte by byte, in the order its bytes lie
//   in the buffer, with the pairs of hex digits of the port's ChunkID.
// - [uncertain] A buffer may end with a 4-byte checksum after the last
//   trailer. It is recognised by the trailer before it passing the
//   complement check while the last 24 bytes do not, and it is not verified.
// - [uncertain] IIDC event messages carry their events in this same layout:
//   each event's data followed by a trailer whose GUID is the event ID.
// - Like GigE Vision chunks, a chunk without data is refused.
#include "genapi/adapters/ChunkLayout.h"

#include "genapi/adapters/ByteOrder.h"

namespace Kestravon::GenApi::Detail {

namespace {

constexpr int64_t kGuidBytes = 16;
constexpr TrailerFormat kTrailer{kGuidBytes, true};
constexpr int64_t kTrailerBytes = kTrailer.Bytes();
constexpr int64_t kChecksumBytes = 4;

// The trailer ending at end checks out: its complement matches and its data
// fits before it.
bool TrailerChecksOut(const uint8_t* buffer, int64_t end) {
  if (end < kTrailerBytes) return false;
  const uint8_t* trailer = buffer + end - kTrailerBytes;
  const uint32_t length = LoadBigEndian32(trailer + kGuidBytes);
  const uint32_t complement = LoadBigEndian32(trailer + kGuidBytes + 4);
  return (length ^ complement) == 0xFFFFFFFFu && length != 0 && length <= static_cast<uint64_t>(end - kTrailerBytes);
}

LayoutResult ParseIidc(const uint8_t* buffer, int64_t length, std::vector<ChunkSpan>& chunks) {
  chunks.clear();
  if (buffer == nullptr || length <= 0) return {LayoutFault::Empty, 0, 0};
  int64_t end = length;
  if (!TrailerChecksOut(buffer, end) && TrailerChecksOut(buffer, end - kChecksumBytes)) end -= kChecksumBytes;
  return WalkTrailers(buffer, end, kTrailer, chunks);
}

}  // namespace

const ChunkLayout kIidcChunkLayout{"IIDC", static_cast<int>(kGuidBytes), &ParseIidc};

}  // namespace Kestravon::GenApi::Detail
