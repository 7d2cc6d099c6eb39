// AVX-512 kernels (with the byte permutes of VBMI), compiled for that
// instruction set function by function and chosen at run time, like the AVX2
// ones of SimdKernels.cpp, which run where these cannot.
//
// NEAREST_NEIGHBOR: every byte of a row's three-byte pixels is one sample of
// the row or of the other row of its cell, so one two-table byte permute
// (vpermt2b) of 64 samples of each row makes 64 bytes of output: three per
// 64 pixels, with no other arithmetic.
#include "image/convert/SimdKernels.h"

#include <immintrin.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace Kestravon::Detail {

namespace {

bool CpuHasAvx512Vbmi() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}

std::atomic<bool> gWide{CpuHasAvx512Vbmi()};

#define KESTRAVON_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Permute indices for 64 pixels of a row: table [colourFirst][redRow][bgr],
// output register n (bytes 64 n to 64 n + 63 of the 192). Index k < 64 takes
// sample k of the row, 64 + k sample k of the other row of the cell. In a
// cell the row's own colour (red in red rows) sits at column c, its green at
// g = 1 - c, and the other row has the other colour at g.
struct NearestNeighborTables {
  alignas(64) std::array<std::array<std::array<std::array<std::array<uint8_t, 64>, 3>, 2>, 2>, 2> index{};
  constexpr NearestNeighborTables() {
    for (int colourFirst = 0; colourFirst < 2; ++colourFirst)
      for (int red = 0; red < 2; ++red)
        for (int bgr = 0; bgr < 2; ++bgr)
          for (int j = 0; j < 192; ++j) {
            const int pixel = j / 3, channel = j % 3, cell = pixel & ~1;
            const int c = colourFirst ? 0 : 1, g = 1 - c;
            const int own = cell + c, green = cell + g, other = 64 + cell + g;
            const int r = red ? own : other, b = red ? other : own;
            const int order[3] = {bgr ? b : r, green, bgr ? r : b};
            index[colourFirst][red][bgr][j / 64][j % 64] = static_cast<uint8_t>(order[channel]);
          }
  }
};
constexpr NearestNeighborTables kNearestNeighbor;

// How far ahead of its stores the nearest-neighbour kernel fetches the
// output's lines (a little less than a 2448-pixel row of output); past the
// output's end the fetches are dropped, not faulted.
constexpr size_t kWriteAhead = 6144;

}  // namespace

bool WideSimdEnabled() { return SimdEnabled() && gWide.load(std::memory_order_relaxed); }
void SetWideSimdEnabled(bool enabled) { gWide.store(enabled && CpuHasAvx512Vbmi(), std::memory_order_relaxed); }

KESTRAVON_AVX512 uint32_t Simd512NearestNeighborRow(const uint8_t* row, const uint8_t* partner, uint32_t begin,
                                                    uint32_t end, bool colourFirst, bool redRow, bool bgr,
                                                    uint8_t* out) {
  if (!WideSimdEnabled() || end < begin + 64) return begin;
  const auto& table = kNearestNeighbor.index[colourFirst][redRow][bgr];
  __m512i index[3];
  for (int n = 0; n < 3; ++n) index[n] = _mm512_load_si512(table[n].data());
  const auto run = [&](uint32_t x, bool aligned) __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) {
    const __m512i a = _mm512_loadu_si512(row + x), b = _mm512_loadu_si512(partner + x);
    uint8_t* o = out + 3 * size_t{x};
    // The lines about a row ahead are asked for, for writing, before they
    // are written: the stores then rarely wait for a line to come in.
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(o) + kWriteAhead;
    for (int n = 0; n < 3; ++n) _mm_prefetch(reinterpret_cast<const char*>(ahead + 64 * n), _MM_HINT_ET0);
    for (int n = 0; n < 3; ++n) {
      const __m512i v = _mm512_permutex2var_epi8(a, index[n], b);
      if (aligned)
        _mm512_store_si512(o + 64 * n, v);
      else
        _mm512_storeu_si512(o + 64 * n, v);
    }
  };
  uint32_t x = begin;
  // Whole cache lines from the first cell whose pixels start 64-byte aligned
  // (the run before it is stored unaligned, and overlaps with the same
  // values). These stores beat those past the caches, which the AVX2 kernel
  // uses: the output of a large image then stays in the last-level cache as
  // much as a copy's does.
  // The offset d from begin with 3 d = -misalignment (mod 64): 43 is the
  // inverse of 3 modulo 64. Cells start at even columns, so d must be even.
  const auto misalignment = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out + 3 * size_t{begin}) & 63);
  const uint32_t d = ((64 - misalignment) * 43) & 63;
  const bool aligned = (d & 1) == 0;
  if (aligned && d != 0) {
    run(begin, false);
    x = begin + d;
  }
  for (; x + 64 <= end; x += 64) run(x, aligned);
  if (x < end) {
    x = (end - 64) & ~1u;
    run(x, false);
    x += 64;
  }
  return x;
}

}  // namespace Kestravon::Detail
