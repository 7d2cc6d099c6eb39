#pragma once
// Small helpers every converter uses: little-endian loads, clamping, the
// reflection that extends an image past its borders, and the planes rows
// travel in between decoding and encoding.

#include <array>
#include <cstdint>
#include <cstring>

namespace Kestravon::Detail {

// Decoded rows hold one plane per channel: Grey in plane 0, or R, G, B (and A) in planes 0 to 3.
enum class Channels : uint8_t { Grey, RGB, RGBA };

template <class T>
using Planes = std::array<T*, 4>;
template <class T>
using ConstPlanes = std::array<const T*, 4>;

inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLe32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // the library runs on little-endian machines only
}
inline void StoreLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

template <class T>
inline T ClampTo(int32_t v, int32_t maxValue) {
  return static_cast<T>(v < 0 ? 0 : v > maxValue ? maxValue : v);
}

// Reflection about the first and last sample without repeating them
// (-1 -> 1, n -> n - 2). It keeps the parity of the index, so a colour
// filter array extended this way keeps its pattern.
inline int64_t Reflect101(int64_t i, int64_t n) {
  if (n <= 1) return 0;
  const int64_t period = 2 * (n - 1);
  i %= period;
  if (i < 0) i += period;
  return i < n ? i : period - i;
}

// Component k of a little-endian bit stream of bits-wide components (PFNC "p" packing).
inline uint32_t LoadLsbComponent(const uint8_t* row, uint64_t k, uint32_t bits) {
  const uint64_t bit = k * bits;
  const uint8_t* p = row + bit / 8;
  const uint32_t shift = static_cast<uint32_t>(bit % 8);
  const uint32_t bytes = (shift + bits + 7) / 8;
  uint32_t v = 0;
  for (uint32_t i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return (v >> shift) & ((1u << bits) - 1);
}

}  // namespace Kestravon::Detail
