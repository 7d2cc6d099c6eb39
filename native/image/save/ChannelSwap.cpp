#include "image/save/ChannelSwap.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESTRAVON_SWAP_SSSE3 1
#endif

namespace Kestravon::Detail {
namespace {

#ifdef KESTRAVON_SWAP_SSSE3
// Each step loads 16 bytes and stores 16 bytes, of which the whole pixels
// count: 5 pixels (15 bytes) of a 3-byte row, whose 16th byte the next step
// rewrites, or 4 pixels of a 4-byte row. Steps stop while 16 bytes still fit in
// the row, so nothing is read or written past it. Returns the pixels done.
__attribute__((target("ssse3"))) uint32_t SwapRedBlueSsse3(const uint8_t* src, uint8_t* dst, uint32_t pixels,
                                                           uint32_t channels) {
  const uint64_t bytes = uint64_t{pixels} * channels;
  const uint32_t perStep = channels == 3 ? 5 : 4;
  const __m128i mask = channels == 3 ? _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15)
                                     : _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  uint32_t done = 0;
  for (; uint64_t{done} * channels + 16 <= bytes; done += perStep) {
    const uint64_t at = uint64_t{done} * channels;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), _mm_shuffle_epi8(v, mask));
  }
  return done;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

void SwapRedBlueScalar(const uint8_t* src, uint8_t* dst, uint32_t pixels, uint32_t channels) {
  for (uint32_t x = 0; x < pixels; ++x, src += channels, dst += channels) {
    const uint8_t first = src[0];
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = first;
    if (channels == 4) dst[3] = src[3];
  }
}

void SwapRedBlue(const uint8_t* src, uint8_t* dst, uint32_t pixels, uint32_t channels) {
  uint32_t done = 0;
#ifdef KESTRAVON_SWAP_SSSE3
  if (HasSsse3()) done = SwapRedBlueSsse3(src, dst, pixels, channels);
#endif
  SwapRedBlueScalar(src + uint64_t{done} * channels, dst + uint64_t{done} * channels, pixels - done, channels);
}

}  // namespace Kestravon::Detail
