#pragma once
// Big-endian numbers of wire formats, read byte by byte (no alignment needed).

#include <cstdint>

namespace Kestravon::GenApi::Detail {

inline uint32_t LoadBigEndian16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

inline uint32_t LoadBigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

}  // namespace Kestravon::GenApi::Detail
