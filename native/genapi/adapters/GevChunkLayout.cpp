// GigE Vision chunk data: the payload is a sequence of chunks, each its data
// followed by an 8-byte trailer of the chunk ID and the data length (32-bit,
// big-endian). The last trailer ends the buffer; stepping back over a trailer
// and its data reaches the previous trailer, until the start of the buffer.
#include "genapi/adapters/ChunkLayout.h"

#include "genapi/adapters/ByteOrder.h"

namespace Kestravon::GenApi::Detail {

namespace {

constexpr int64_t kTrailerBytes = 8;

LayoutResult ParseGev(const uint8_t* buffer, int64_t length, std::vector<ChunkSpan>& chunks) {
  chunks.clear();
  if (buffer == nullptr || length <= 0) return {LayoutFault::Empty, 0, 0};
  int64_t end = length;
  while (end > 0) {
    if (end < kTrailerBytes) return {LayoutFault::TruncatedTrailer, end, 0};
    const int64_t trailer = end - kTrailerBytes;
    const uint64_t dataLength = LoadBigEndian32(buffer + trailer + 4);
    if (dataLength == 0) return {LayoutFault::ZeroLength, trailer, 0};
    if (dataLength > static_cast<uint64_t>(trailer)) return {LayoutFault::PastStart, trailer, dataLength};
    const int64_t offset = trailer - static_cast<int64_t>(dataLength);
    chunks.push_back({buffer + trailer, offset, static_cast<int64_t>(dataLength)});
    end = offset;
  }
  return {};
}

}  // namespace

const ChunkLayout kGevChunkLayout{"GigE Vision", 4, &ParseGev};

}  // namespace Kestravon::GenApi::Detail
