#include "genapi/adapters/ChunkLayout.h"

#include "genapi/adapters/ByteOrder.h"

namespace Kestravon::GenApi::Detail {

LayoutResult WalkTrailers(const uint8_t* buffer, int64_t end, const TrailerFormat& format,
                          std::vector<ChunkSpan>& chunks) {
  const int64_t trailerBytes = format.Bytes();
  while (end > 0) {
    if (end < trailerBytes) return {LayoutFault::TruncatedTrailer, end, 0};
    const int64_t trailer = end - trailerBytes;
    const uint32_t dataLength = LoadBigEndian32(buffer + trailer + format.idBytes);
    if (format.complement && (dataLength ^ LoadBigEndian32(buffer + trailer + format.idBytes + 4)) != 0xFFFFFFFFu)
      return {LayoutFault::BadComplement, trailer, dataLength};
    if (dataLength == 0) return {LayoutFault::ZeroLength, trailer, 0};
    if (dataLength > static_cast<uint64_t>(trailer)) return {LayoutFault::PastStart, trailer, dataLength};
    const int64_t offset = trailer - static_cast<int64_t>(dataLength);
    chunks.push_back({buffer + trailer, offset, static_cast<int64_t>(dataLength)});
    end = offset;
  }
  return {};
}

std::string DescribeFault(const ChunkLayout& layout, const LayoutResult& result, int64_t bufferLength) {
  const std::string trailer =
      std::string("The ") + layout.name + " chunk trailer at offset " + std::to_string(result.at);
  switch (result.fault) {
    case LayoutFault::None:
      break;
    case LayoutFault::Empty:
      return std::string("The buffer holds no ") + layout.name + " chunk data (" + std::to_string(bufferLength) +
             " bytes)";
    case LayoutFault::TruncatedTrailer:
      return std::string("The first ") + std::to_string(result.at) +
             " bytes of the buffer are too few for a chunk trailer of the " + layout.name + " layout";
    case LayoutFault::ZeroLength:
      return trailer + " gives a chunk without data";
    case LayoutFault::PastStart:
      return trailer + " gives a length of " + std::to_string(result.value) +
             " bytes, which runs past the start of the buffer";
    case LayoutFault::BadComplement:
      return trailer + " gives a length of " + std::to_string(result.value) + " bytes without its complement";
  }
  return std::string("The buffer holds valid ") + layout.name + " chunk data";
}

}  // namespace Kestravon::GenApi::Detail
