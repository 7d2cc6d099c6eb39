// AVX2 kernels, compiled for that instruction set function by function and
// chosen at run time, so the library still runs on processors without it.
//
// Most kernels split a 32-pixel run of a colour filter array row into its
// even and odd samples: a 32-byte load read as sixteen 16-bit words holds the
// even samples in the low bytes and the odd ones in the high bytes. All even
// pixels of a row are the same kind of site (colour or green), so each half
// computes one formula in 16-bit lanes, and word = even | odd << 8 puts the
// results back in pixel order.
#include "image/convert/SimdKernels.h"

#include "image/convert/YuvMatrix.h"

#include <immintrin.h>

#include <array>
#include <atomic>

namespace Kestravon::Detail {

namespace {

bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

std::atomic<bool> gSimd{CpuHasAvx2()};

#define KESTRAVON_AVX2 __attribute__((target("avx2")))
#define KESTRAVON_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#define KESTRAVON_AVX2_LAMBDA __attribute__((target("avx2"), always_inline))

// pshufb masks that interleave three 16-byte planes into 48 bytes: output
// register n, byte j takes byte (16 n + j) / 3 of plane (16 n + j) % 3.
struct InterleaveMasks {
  alignas(32) std::array<std::array<std::array<int8_t, 32>, 3>, 3> m{};  // [output][plane]
  constexpr InterleaveMasks() {
    for (int n = 0; n < 3; ++n)
      for (int plane = 0; plane < 3; ++plane)
        for (int j = 0; j < 32; ++j) {
          const int p = 16 * n + (j % 16);
          m[n][plane][j] = static_cast<int8_t>(p % 3 == plane ? p / 3 : -128);
        }
  }
};
constexpr InterleaveMasks kInterleave;

// The same for planes whose lanes hold their 16 pixels as _mm256_packus_epi16
// of even and odd halves leaves them: pixels 0, 2, .. 14, then 1, 3, .. 15.
struct HalvesInterleaveMasks {
  alignas(32) std::array<std::array<std::array<int8_t, 32>, 3>, 3> m{};
  constexpr HalvesInterleaveMasks() {
    for (int n = 0; n < 3; ++n)
      for (int plane = 0; plane < 3; ++plane)
        for (int j = 0; j < 32; ++j) {
          const int p = 16 * n + (j % 16), pixel = p / 3;
          m[n][plane][j] = static_cast<int8_t>(p % 3 == plane ? (pixel & 1 ? 8 : 0) + pixel / 2 : -128);
        }
  }
};
constexpr HalvesInterleaveMasks kHalvesInterleave;

// Three registers whose lanes each hold 16 interleaved pixels (lane 0:
// pixels 0-15 across r[0..2].lo, lane 1: pixels 16-31 across r[0..2].hi) to
// 96 bytes. Sixteen-byte stores: destination rows are 16-byte aligned at
// best, and a 32-byte store across a cache line costs two. Streamed, they go
// past the caches (non-temporal), for outputs too large to stay in them: the
// line is not read before it is written; that needs a 16-byte aligned
// destination, and the caller ends with SimdStreamFence.
template <bool Streamed = false>
KESTRAVON_AVX2_INLINE void Store96(uint8_t* out, const __m256i* r) {
  auto* o = reinterpret_cast<__m128i*>(out);
  const auto store = [](__m128i* at, __m128i v) KESTRAVON_AVX2_LAMBDA {
    if constexpr (Streamed)
      _mm_stream_si128(at, v);
    else
      _mm_storeu_si128(at, v);
  };
  for (int n = 0; n < 3; ++n) store(o + n, _mm256_castsi256_si128(r[n]));
  for (int n = 0; n < 3; ++n) store(o + 3 + n, _mm256_extracti128_si256(r[n], 1));
}

template <bool Halves>
KESTRAVON_AVX2_INLINE __m256i Mask(int n, int plane) {
  const auto& m = Halves ? kHalvesInterleave.m : kInterleave.m;
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(m[n][plane].data()));
}

// 32 pixels of three planes to 96 bytes a0 b0 c0 a1 b1 c1 ... (planes in
// pixel order, or in packed-halves order when Halves).
template <bool Halves = false>
KESTRAVON_AVX2_INLINE void Store3(uint8_t* out, __m256i a, __m256i b, __m256i c) {
  __m256i r[3];
  for (int n = 0; n < 3; ++n)
    r[n] = _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(a, Mask<Halves>(n, 0)), _mm256_shuffle_epi8(b, Mask<Halves>(n, 1))),
        _mm256_shuffle_epi8(c, Mask<Halves>(n, 2)));
  // Each lane did 16 pixels: lane 0 pixels 0-15 in r[0..2].lo, lane 1 pixels 16-31 in r[0..2].hi.
  Store96(out, r);
}

// Planes R, G, B in the output order.
template <bool Halves = false>
KESTRAVON_AVX2_INLINE void StoreRgb(uint8_t* out, bool bgr, __m256i r, __m256i g, __m256i b) {
  if (bgr)
    Store3<Halves>(out, b, g, r);
  else
    Store3<Halves>(out, r, g, b);
}

// Even and odd 16-bit results, saturated to bytes, as one plane in packed-halves order.
KESTRAVON_AVX2_INLINE __m256i PackHalves(__m256i even, __m256i odd) { return _mm256_packus_epi16(even, odd); }

// Own colour, green and other colour of even and odd pixels (16-bit, any
// range: saturated here) to three-byte pixels.
KESTRAVON_AVX2_INLINE void StoreSites(uint8_t* out, bool redRow, bool bgr, __m256i ownE, __m256i ownO, __m256i greenE,
                                      __m256i greenO, __m256i otherE, __m256i otherO) {
  const __m256i own = PackHalves(ownE, ownO), green = PackHalves(greenE, greenO), other = PackHalves(otherE, otherO);
  StoreRgb<true>(out, bgr, redRow ? own : other, green, redRow ? other : own);
}

struct Halves {
  __m256i even, odd;  // 16-bit lanes
};

KESTRAVON_AVX2_INLINE Halves Split(const uint8_t* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return {_mm256_and_si256(v, _mm256_set1_epi16(0x00FF)), _mm256_srli_epi16(v, 8)};
}

// ---- HQ_LINEAR: the sums of HqLinear.cpp, in sixteenths ----

struct Rgb16 {
  __m256i own, green, other;
};

struct Neighbourhood {
  __m256i c, w, e, n, s, w2, e2, n2, s2, diag;
};

KESTRAVON_AVX2_INLINE __m256i Round16(__m256i sum) {
  return _mm256_srai_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(8)), 4);
}

// At a colour site C: G = 8 C + 4 (N + S + E + W) - 2 ring, other = 12 C + 4 diag - 3 ring.
KESTRAVON_AVX2_INLINE Rgb16 HqColourSite(const Neighbourhood& v) {
  const __m256i ring = _mm256_add_epi16(_mm256_add_epi16(v.w2, v.e2), _mm256_add_epi16(v.n2, v.s2));
  const __m256i cross = _mm256_add_epi16(_mm256_add_epi16(v.w, v.e), _mm256_add_epi16(v.n, v.s));
  const __m256i c4 = _mm256_slli_epi16(v.c, 2);
  const __m256i g = _mm256_sub_epi16(_mm256_add_epi16(_mm256_slli_epi16(v.c, 3), _mm256_slli_epi16(cross, 2)),
                                     _mm256_slli_epi16(ring, 1));
  const __m256i o =
      _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(v.c, 3), c4), _mm256_slli_epi16(v.diag, 2)),
                       _mm256_add_epi16(ring, _mm256_slli_epi16(ring, 1)));
  return {v.c, Round16(g), Round16(o)};
}

// At a green site: common = 10 G - 2 diag; the row's colour adds 8 (E + W) - 2 horizontal ring + vertical
// ring, the other colour 8 (N + S) - 2 vertical ring + horizontal ring.
KESTRAVON_AVX2_INLINE Rgb16 HqGreenSite(const Neighbourhood& v) {
  const __m256i common = _mm256_sub_epi16(_mm256_add_epi16(_mm256_slli_epi16(v.c, 3), _mm256_slli_epi16(v.c, 1)),
                                          _mm256_slli_epi16(v.diag, 1));
  const __m256i h2 = _mm256_add_epi16(v.w2, v.e2), v2 = _mm256_add_epi16(v.n2, v.s2);
  const __m256i own = _mm256_add_epi16(_mm256_add_epi16(common, _mm256_slli_epi16(_mm256_add_epi16(v.w, v.e), 3)),
                                       _mm256_sub_epi16(v2, _mm256_slli_epi16(h2, 1)));
  const __m256i other = _mm256_add_epi16(_mm256_add_epi16(common, _mm256_slli_epi16(_mm256_add_epi16(v.n, v.s), 3)),
                                         _mm256_sub_epi16(h2, _mm256_slli_epi16(v2, 1)));
  return {Round16(own), v.c, Round16(other)};
}

// ---- YUV: the fixed-point sums of YuvRowDecoder.cpp for limited-range BT.601 ----

KESTRAVON_AVX2_INLINE __m256i YuvChannel(__m256i y, __m256i chroma) {
  const __m256i v = _mm256_srai_epi32(_mm256_add_epi32(y, chroma), 16);
  return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

KESTRAVON_AVX2_INLINE __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

KESTRAVON_AVX2_INLINE __m256i Add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }

// K = sample - green of the even or odd half.
KESTRAVON_AVX2_INLINE __m256i Difference(const Halves& raw, const Halves& g, bool odd) {
  return odd ? _mm256_sub_epi16(raw.odd, g.odd) : _mm256_sub_epi16(raw.even, g.even);
}

// 32-bit lanes of pixel-pair words from two loads, to 16 words in order
// (packs work per 128-bit lane, so the quarters are put back in order).
KESTRAVON_AVX2_INLINE __m256i PackPairs(__m256i lanesA, __m256i lanesB) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(lanesA, lanesB), 0xD8);
}

// Runs a 32-pixel body over a row: whole steps, then one last step that
// overlaps the previous one (starting at an even pixel, so the colour filter
// phase holds) instead of leaving up to 31 pixels to the scalar code.
// Returns the pixels done.
template <class Body>
KESTRAVON_AVX2_INLINE uint32_t Rows32(uint32_t begin, uint32_t end, const Body& body) {
  if (end < begin + 32) return begin;
  uint32_t x = begin;
  for (; x + 32 <= end; x += 32) body(x);
  if (x < end) {
    x = (end - 32) & ~1u;
    body(x);
    x += 32;
  }
  return x;
}

}  // namespace

bool SimdEnabled() { return gSimd.load(std::memory_order_relaxed); }
void SimdStreamFence() { _mm_sfence(); }
void SetSimdEnabled(bool enabled) { gSimd.store(enabled && CpuHasAvx2(), std::memory_order_relaxed); }

KESTRAVON_AVX2 uint32_t SimdInterleave3(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint32_t width,
                                        uint8_t* dst) {
  if (!SimdEnabled()) return 0;
  uint32_t x = 0;
  for (; x + 32 <= width; x += 32)
    Store3(dst + 3 * x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p0 + x)),
           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1 + x)),
           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p2 + x)));
  return x;
}

// Every pixel of a 2x2 cell takes the cell's colour sample, the green of its
// own row and the partner row's sample at the green column: byte shuffles.
KESTRAVON_AVX2 uint32_t SimdNearestNeighborRow(const uint8_t* row, const uint8_t* partner, uint32_t begin, uint32_t end,
                                               bool colourFirst, bool redRow, bool bgr, uint8_t* out) {
  if (!SimdEnabled()) return begin;
  if (WideSimdEnabled() && end >= begin + 64)
    return Simd512NearestNeighborRow(row, partner, begin, end, colourFirst, redRow, bgr, out);
  const __m256i dupEven = _mm256_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 0, 0, 2, 2, 4, 4, 6, 6,
                                           8, 8, 10, 10, 12, 12, 14, 14);
  const __m256i dupOdd = _mm256_add_epi8(dupEven, _mm256_set1_epi8(1));
  const __m256i colourMask = colourFirst ? dupEven : dupOdd, greenMask = colourFirst ? dupOdd : dupEven;
  const auto run = [&](uint32_t x) KESTRAVON_AVX2_LAMBDA {
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(partner + x));
    const __m256i own = _mm256_shuffle_epi8(r, colourMask), green = _mm256_shuffle_epi8(r, greenMask);
    const __m256i other = _mm256_shuffle_epi8(p, greenMask);
    StoreRgb(out + 3 * x, bgr, redRow ? own : other, green, redRow ? other : own);
  };
  return Rows32(begin, end, run);
}

// In a cell the second row's colour sits at the first row's green column:
// both rows get the same red and blue, each its own green.
KESTRAVON_AVX2 uint32_t SimdNearestNeighborCell(const uint8_t* first, const uint8_t* second, uint32_t begin,
                                                uint32_t end, bool colourFirst, bool redRow, bool bgr,
                                                uint8_t* outFirst, uint8_t* outSecond, bool stream) {
  if (!SimdEnabled()) return begin;
  // The second row of a cell has its colour where the first has green.
  if (WideSimdEnabled() && end >= begin + 64) {
    const uint32_t done = Simd512NearestNeighborRow(first, second, begin, end, colourFirst, redRow, bgr, outFirst);
    Simd512NearestNeighborRow(second, first, begin, end, !colourFirst, !redRow, bgr, outSecond);
    return done;
  }
  const __m256i dupEven = _mm256_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 0, 0, 2, 2, 4, 4, 6, 6,
                                           8, 8, 10, 10, 12, 12, 14, 14);
  const __m256i dupOdd = _mm256_add_epi8(dupEven, _mm256_set1_epi8(1));
  const __m256i colourMask = colourFirst ? dupEven : dupOdd, greenMask = colourFirst ? dupOdd : dupEven;
  const auto run = [&](uint32_t x, bool streamed) KESTRAVON_AVX2_LAMBDA {
    const __m256i a = Load(first + x), b = Load(second + x);
    const __m256i ownFirst = _mm256_shuffle_epi8(a, colourMask), ownSecond = _mm256_shuffle_epi8(b, greenMask);
    const __m256i r = redRow ? ownFirst : ownSecond, bl = redRow ? ownSecond : ownFirst;
    const __m256i p0 = bgr ? bl : r, p2 = bgr ? r : bl;
    // The red and blue parts of the interleaved pixels, shared by both rows.
    __m256i shared[3];
    for (int n = 0; n < 3; ++n)
      shared[n] =
          _mm256_or_si256(_mm256_shuffle_epi8(p0, Mask<false>(n, 0)), _mm256_shuffle_epi8(p2, Mask<false>(n, 2)));
    const __m256i greens[2] = {_mm256_shuffle_epi8(a, greenMask), _mm256_shuffle_epi8(b, colourMask)};
    uint8_t* outs[2] = {outFirst + 3 * x, outSecond + 3 * x};
    for (int row = 0; row < 2; ++row) {
      __m256i v[3];
      for (int n = 0; n < 3; ++n)
        v[n] = _mm256_or_si256(shared[n], _mm256_shuffle_epi8(greens[row], Mask<false>(n, 1)));
      if (streamed)
        Store96<true>(outs[row], v);
      else
        Store96(outs[row], v);
    }
  };
  if (end < begin + 32) return begin;
  uint32_t x = begin;
  // Streamed from the first cell whose pixels start 16-byte aligned in both
  // rows; the run before it is stored plainly, and overlaps (the same values).
  bool streamed = false;
  const auto misalignment = [](const uint8_t* p) { return reinterpret_cast<uintptr_t>(p) & 15; };
  if (stream && misalignment(outFirst) == misalignment(outSecond))
    for (uint32_t start = begin; start < begin + 16; start += 2)
      if (misalignment(outFirst + 3 * start) == 0) {
        if (start != begin) run(begin, false);
        x = start;
        streamed = true;
        break;
      }
  for (; x + 32 <= end; x += 32) run(x, streamed);
  if (x < end) {
    x = (end - 32) & ~1u;
    run(x, false);
    x += 32;
  }
  return x;
}

// One row of 32 pixels from the splits of the rows two above (at x), one
// above, the row itself and one below (at x - 2, x, x + 2) and two below (at x).
KESTRAVON_AVX2_INLINE void HqRow(const Halves& nn, const Halves& nm, const Halves& nc, const Halves& np,
                                 const Halves& cm, const Halves& cc, const Halves& cp, const Halves& sm,
                                 const Halves& sc, const Halves& sp, const Halves& ss, bool colourFirst, bool redRow,
                                 bool bgr, uint8_t* out) {
  // Even pixel 2k: left is odd k-1, right odd k; two away are even k-1 and k+1.
  const Neighbourhood even{
      cc.even, cm.odd,
      cc.odd,  nc.even,
      sc.even, cm.even,
      cp.even, nn.even,
      ss.even, _mm256_add_epi16(_mm256_add_epi16(nm.odd, nc.odd), _mm256_add_epi16(sm.odd, sc.odd))};
  // Odd pixel 2k+1: left is even k, right even k+1; two away are odd k-1 and k+1.
  const Neighbourhood odd{
      cc.odd,  cc.even,
      cp.even, nc.odd,
      sc.odd,  cm.odd,
      cp.odd,  nn.odd,
      ss.odd,  _mm256_add_epi16(_mm256_add_epi16(nc.even, np.even), _mm256_add_epi16(sc.even, sp.even))};
  const Rgb16 e = colourFirst ? HqColourSite(even) : HqGreenSite(even);
  const Rgb16 o = colourFirst ? HqGreenSite(odd) : HqColourSite(odd);
  StoreSites(out, redRow, bgr, e.own, o.own, e.green, o.green, e.other, o.other);
}

KESTRAVON_AVX2 uint32_t SimdHqLinearRow(const uint8_t* const rows[5], uint32_t begin, uint32_t end, bool colourFirst,
                                        bool redRow, bool bgr, uint8_t* out) {
  if (!SimdEnabled()) return begin;
  const uint8_t *n2 = rows[0], *n1 = rows[1], *c0 = rows[2], *s1 = rows[3], *s2 = rows[4];
  const auto run = [&](uint32_t x) KESTRAVON_AVX2_LAMBDA {
    HqRow(Split(n2 + x), Split(n1 + x - 2), Split(n1 + x), Split(n1 + x + 2), Split(c0 + x - 2), Split(c0 + x),
          Split(c0 + x + 2), Split(s1 + x - 2), Split(s1 + x), Split(s1 + x + 2), Split(s2 + x), colourFirst, redRow,
          bgr, out + 3 * x);
  };
  return Rows32(begin, end, run);
}

// Green at colour sites along the smaller absolute difference (ties
// horizontal), as the mean rounded up; all in unsigned bytes. The colour
// differences K = sample - green of the colour sites go to k (k[i] for the
// colour site of cell i).
KESTRAVON_AVX2 uint32_t SimdEdgeSensingGreenRow(const uint8_t* north, const uint8_t* row, const uint8_t* south,
                                                uint32_t begin, uint32_t end, bool colourFirst, uint8_t* green,
                                                int16_t* k) {
  if (!SimdEnabled()) return begin;
  const __m256i colourSites = _mm256_set1_epi16(colourFirst ? 0x00FF : static_cast<int16_t>(0xFF00));
  const auto run = [&](uint32_t x) KESTRAVON_AVX2_LAMBDA {
    const __m256i c = Load(row + x), w = Load(row + x - 1), e = Load(row + x + 1);
    const __m256i n = Load(north + x), s = Load(south + x);
    const __m256i dh = _mm256_or_si256(_mm256_subs_epu8(w, e), _mm256_subs_epu8(e, w));
    const __m256i dv = _mm256_or_si256(_mm256_subs_epu8(n, s), _mm256_subs_epu8(s, n));
    const __m256i horizontal = _mm256_cmpeq_epi8(_mm256_max_epu8(dh, dv), dv);  // dh <= dv
    const __m256i g = _mm256_blendv_epi8(_mm256_avg_epu8(n, s), _mm256_avg_epu8(w, e), horizontal);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + x), _mm256_blendv_epi8(c, g, colourSites));
    const __m256i kc = colourFirst ? _mm256_sub_epi16(_mm256_and_si256(c, _mm256_set1_epi16(0xFF)),
                                                      _mm256_and_si256(g, _mm256_set1_epi16(0xFF)))
                                   : _mm256_sub_epi16(_mm256_srli_epi16(c, 8), _mm256_srli_epi16(g, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(k + x / 2), kc);
  };
  return Rows32(begin, end, run);
}

KESTRAVON_AVX2_INLINE __m256i LoadK(const int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// From the colour differences of this row and the rows above and below
// (zero at green sites, so only the colour sites' K are kept): at a colour
// site the other colour is G + (sum of the four diagonal K + 2) >> 2, at a
// green site the row's colour is G + (K left + K right + 1) >> 1 and the
// other G + (K above + K below + 1) >> 1. The rows above and below have
// their colour sites at this row's green columns.
KESTRAVON_AVX2 uint32_t SimdEdgeSensingColourRow(const uint8_t* row, const uint8_t* greenRow, const int16_t* kAbove,
                                                 const int16_t* kRow, const int16_t* kBelow, uint32_t begin,
                                                 uint32_t end, bool colourFirst, bool redRow, bool bgr, uint8_t* out) {
  if (!SimdEnabled()) return begin;
  const __m256i one = _mm256_set1_epi16(1), two = _mm256_set1_epi16(2);
  const auto run = [&](uint32_t x) KESTRAVON_AVX2_LAMBDA {
    const uint32_t i = x / 2;  // cell of the first pixel
    const Halves raw = Split(row + x), grn = Split(greenRow + x);
    // Colour sites of this row: cell i; of the rows above and below: the green column of cell i.
    const __m256i rowHere = LoadK(kRow + i);
    const __m256i above = LoadK(kAbove + i), below = LoadK(kBelow + i);
    __m256i ownE, ownO, greenE, greenO, otherE, otherO;
    if (colourFirst) {  // even pixels are colour sites, odd pixels green sites
      const __m256i diagonal = Add16(Add16(LoadK(kAbove + i - 1), above), Add16(LoadK(kBelow + i - 1), below));
      ownE = raw.even;
      greenE = grn.even;
      otherE = Add16(greenE, _mm256_srai_epi16(Add16(diagonal, two), 2));
      greenO = raw.odd;
      ownO = Add16(greenO, _mm256_srai_epi16(Add16(Add16(rowHere, LoadK(kRow + i + 1)), one), 1));
      otherO = Add16(greenO, _mm256_srai_epi16(Add16(Add16(above, below), one), 1));
    } else {  // even pixels are green sites, odd pixels colour sites
      greenE = raw.even;
      ownE = Add16(greenE, _mm256_srai_epi16(Add16(Add16(LoadK(kRow + i - 1), rowHere), one), 1));
      otherE = Add16(greenE, _mm256_srai_epi16(Add16(Add16(above, below), one), 1));
      const __m256i diagonal = Add16(Add16(above, LoadK(kAbove + i + 1)), Add16(below, LoadK(kBelow + i + 1)));
      ownO = raw.odd;
      greenO = grn.odd;
      otherO = Add16(greenO, _mm256_srai_epi16(Add16(diagonal, two), 2));
    }
    StoreSites(out + 3 * x, redRow, bgr, ownE, ownO, greenE, greenO, otherE, otherO);
  };
  return Rows32(begin, end, run);
}

// Eight pixel pairs per 128-bit lane: lane 0 takes bytes 0-11, lane 1 bytes
// 12-23. Word 2k holds bytes 3k, 3k+1 (p0 in its low 12 bits), word 2k+1
// bytes 3k+1, 3k+2 (p1 in its high 12 bits); p0 << 4 and p1 & 0xFFF0 are
// the MSB-aligned values.
KESTRAVON_AVX2 uint32_t SimdUnpack12p(const uint8_t* src, uint32_t width, uint16_t* dst) {
  if (!SimdEnabled()) return 0;
  const uint64_t rowBytes = (uint64_t{width} * 12 + 7) / 8;
  const __m256i shuffle = _mm256_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11, 0, 1, 1, 2, 3, 4, 4, 5, 6,
                                           7, 7, 8, 9, 10, 10, 11);
  uint32_t x = 0;
  for (; x + 16 <= width && uint64_t{x} / 2 * 3 + 28 <= rowBytes; x += 16) {
    const uint8_t* p = src + x / 2 * 3;
    const __m256i v =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
    const __m256i w = _mm256_shuffle_epi8(v, shuffle);
    const __m256i r = _mm256_blend_epi16(_mm256_slli_epi16(w, 4),
                                         _mm256_and_si256(w, _mm256_set1_epi16(static_cast<int16_t>(0xFFF0))), 0xAA);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), r);
  }
  return x;
}

// Sixteen pixels (eight pairs, one per 32-bit lane) per step in 32-bit
// lanes: R = (y (Y - 16) + rCr (V - 128) + 2^15) >> 16 and so on, even and
// odd pixels sharing their pair's chroma terms.
KESTRAVON_AVX2 uint32_t SimdYuv422ToBgr(const uint8_t* src, uint32_t width, bool uyvy, uint8_t* bgr) {
  if (!SimdEnabled()) return 0;
  static const YuvCoefficients k = CoefficientsFor(YuvMatrix::Yuv, 8);
  const __m256i byte = _mm256_set1_epi32(0xFF), half = _mm256_set1_epi32(1 << 15);
  const int uShift = uyvy ? 0 : 8, y0Shift = uyvy ? 8 : 0, vShift = uyvy ? 16 : 24, y1Shift = uyvy ? 24 : 16;
  // Bytes of pixel pairs in order (each 32-bit lane is one pair: low byte first pixel).
  const auto pairs = PackPairs;
  uint32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256i channel[2][3];  // [load][B, G, R] as pair words
    for (int h = 0; h < 2; ++h) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * (x + 16 * h)));
      const __m256i u = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(v, uShift), byte), _mm256_set1_epi32(128));
      const __m256i vv = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(v, vShift), byte), _mm256_set1_epi32(128));
      const __m256i y0 = _mm256_mullo_epi32(
          _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(v, y0Shift), byte), _mm256_set1_epi32(16)),
          _mm256_set1_epi32(k.y));
      const __m256i y1 = _mm256_mullo_epi32(
          _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(v, y1Shift), byte), _mm256_set1_epi32(16)),
          _mm256_set1_epi32(k.y));
      const __m256i rc = _mm256_add_epi32(_mm256_mullo_epi32(vv, _mm256_set1_epi32(k.rCr)), half);
      const __m256i bc = _mm256_add_epi32(_mm256_mullo_epi32(u, _mm256_set1_epi32(k.bCb)), half);
      const __m256i gc = _mm256_sub_epi32(half, _mm256_add_epi32(_mm256_mullo_epi32(u, _mm256_set1_epi32(k.gCb)),
                                                                 _mm256_mullo_epi32(vv, _mm256_set1_epi32(k.gCr))));
      const __m256i chroma[3] = {bc, gc, rc};
      for (int c = 0; c < 3; ++c)
        channel[h][c] = _mm256_or_si256(YuvChannel(y0, chroma[c]), _mm256_slli_epi32(YuvChannel(y1, chroma[c]), 8));
    }
    // Each 32-bit lane holds two bytes (one pair); pack to 16-bit words, then the words are already bytes.
    const __m256i b = pairs(channel[0][0], channel[1][0]);
    const __m256i g = pairs(channel[0][1], channel[1][1]);
    const __m256i r = pairs(channel[0][2], channel[1][2]);
    Store3(bgr + 3 * x, b, g, r);
  }
  return x;
}

}  // namespace Kestravon::Detail
