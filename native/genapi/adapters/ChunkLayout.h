#pragma once
// The chunk layouts of GigE Vision and IIDC buffers. Both put a trailer after
// each chunk's data and are walked from the end of the buffer towards its
// start; the walk must end exactly at the start. A parser never reads
// outside [buffer, buffer + length) and, by the way it walks, finds chunks
// that neither overlap each other nor any trailer.

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravon::GenApi::Detail {

struct ChunkSpan {
  const uint8_t* id;  // idLength bytes inside the buffer
  int64_t offset;     // of the data from the buffer's start
  int64_t length;     // of the data, at least 1
};

enum class LayoutFault {
  None,
  Empty,             // no bytes at all
  TruncatedTrailer,  // fewer bytes before a chunk than a trailer needs
  ZeroLength,        // a chunk without data
  PastStart,         // a length running past the start of the buffer
  BadComplement,     // IIDC: the length's complement does not match
};

struct LayoutResult {
  LayoutFault fault = LayoutFault::None;
  int64_t at = 0;      // offset of the faulty trailer, or the bytes left over
  uint64_t value = 0;  // the length it gives
};

struct ChunkLayout {
  const char* name;  // "GigE Vision", "IIDC"
  int idLength;      // bytes of a chunk ID
  // Fills chunks (in the order found, from the end) and reports the first
  // fault; chunks is cleared first and holds nothing useful after a fault.
  LayoutResult (*parse)(const uint8_t* buffer, int64_t length, std::vector<ChunkSpan>& chunks);
};

// The trailer after each chunk's data: the chunk ID, the data length (32-bit
// big-endian) and, with complement, the length's bitwise complement.
struct TrailerFormat {
  int64_t idBytes;
  bool complement;
  constexpr int64_t Bytes() const { return idBytes + (complement ? 8 : 4); }
};

// Walks the chunks from the trailer ending at end to the start of the
// buffer, appending them to chunks in the order found.
LayoutResult WalkTrailers(const uint8_t* buffer, int64_t end, const TrailerFormat& format,
                          std::vector<ChunkSpan>& chunks);

extern const ChunkLayout kGevChunkLayout;
extern const ChunkLayout kIidcChunkLayout;

// "The GigE Vision chunk trailer at offset 96 gives a length of 4096 bytes,
// which runs past the start of the buffer" and the like.
std::string DescribeFault(const ChunkLayout& layout, const LayoutResult& result, int64_t bufferLength);

}  // namespace Kestravon::GenApi::Detail
