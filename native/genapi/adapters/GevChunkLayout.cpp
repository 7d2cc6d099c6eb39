// GigE Vision chunk data: the payload is a sequence of chunks, each its data
// followed by an 8-byte trailer of the chunk ID and the data length (32-bit,
// big-endian). The last trailer ends the buffer; stepping back over a trailer
// and its data reaches the previous trailer, until the start of the buffer.
#include "genapi/adapters/ChunkLayout.h"

namespace Kestravon::GenApi::Detail {

namespace {

constexpr TrailerFormat kTrailer{4, false};

LayoutResult ParseGev(const uint8_t* buffer, int64_t length, std::vector<ChunkSpan>& chunks) {
  chunks.clear();
  if (buffer == nullptr || length <= 0) return {LayoutFault::Empty, 0, 0};
  return WalkTrailers(buffer, length, kTrailer, chunks);
}

}  // namespace

const ChunkLayout kGevChunkLayout{"GigE Vision", static_cast<int>(kTrailer.idBytes), &ParseGev};

}  // namespace Kestravon::GenApi::Detail
