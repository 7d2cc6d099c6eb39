// DIRECTIONAL_FILTER: Hamilton-Adams directional interpolation: green at a
// red or blue site is estimated horizontally and vertically, each estimate
// corrected by the second derivative of the site's own colour, and the one
// along the smaller combined gradient is taken; red and blue follow from
// colour differences, along the better diagonal at red and blue sites.
//
// WEIGHTED_DIRECTIONAL_FILTER: the same two estimates blended instead of
// chosen, each weighted by the inverse of its gradient (+1), so that edges
// steer the result smoothly rather than switching it.
#include "image/convert/CfaTile.h"

#include <cstdlib>

namespace Kestravon::Detail {

namespace {

// num / den rounded to the nearest integer (halves up), for den > 0.
inline int64_t RoundedDivide(int64_t num, int64_t den) {
  const int64_t twice = 2 * num + den;
  const int64_t q = twice / (2 * den);
  return (twice % (2 * den) < 0) ? q - 1 : q;
}

// Green at a colour site C with green neighbours W, E, N, S and same-colour
// samples two away (Cw, Ce, Cn, Cs):
//   Lh = 2C - Cw - Ce,  Lv = 2C - Cn - Cs              (second derivatives)
//   gh = (W + E) / 2 + Lh / 4,  gv = (N + S) / 2 + Lv / 4
//   dh = |W - E| + |Lh|,  dv = |N - S| + |Lv|          (gradients)
// Directional: gh if dh < dv, gv if dv < dh, else their mean.
// Weighted:    (gh (dv + 1) + gv (dh + 1)) / (dh + dv + 2).
template <class T, bool Weighted>
void GreenRow(const CfaTile<T>& t, int64_t y, T* out) {
  const bool colourFirst = t.ColourFirst(y);
  const T *n2 = t.Row(y - 2), *n1 = t.Row(y - 1), *c = t.Row(y), *s1 = t.Row(y + 1), *s2 = t.Row(y + 2);
  for (int64_t x = -1; x <= int64_t{t.width}; ++x) {
    if (((x & 1) == 0) != colourFirst) {
      out[x] = c[x];
      continue;
    }
    const int32_t centre = c[x], w = c[x - 1], e = c[x + 1], n = n1[x], s = s1[x];
    const int32_t lh = 2 * centre - c[x - 2] - c[x + 2], lv = 2 * centre - n2[x] - s2[x];
    const int32_t dh = std::abs(w - e) + std::abs(lh), dv = std::abs(n - s) + std::abs(lv);
    const int32_t gh4 = 2 * (w + e) + lh, gv4 = 2 * (n + s) + lv;  // four times the estimates
    int64_t g;
    if constexpr (Weighted) {
      g = RoundedDivide(int64_t{gh4} * (dv + 1) + int64_t{gv4} * (dh + 1), 4 * (int64_t{dh} + dv + 2));
    } else {
      g = dh < dv ? (gh4 + 2) >> 2 : dv < dh ? (gv4 + 2) >> 2 : (gh4 + gv4 + 4) >> 3;
    }
    out[x] = ClampTo<T>(static_cast<int32_t>(g), t.maxValue);
  }
}

// Colour differences K = C - G. At a green site: the row's colour from K to
// the left and right, the other colour from K above and below. At a colour
// site the other colour O sits on the diagonals; with
//   d1 = |O_nw - O_se| + |2 G - G_nw - G_se|,  e1 = G + (K_nw + K_se) / 2
//   d2 = |O_ne - O_sw| + |2 G - G_ne - G_sw|,  e2 = G + (K_ne + K_sw) / 2
// Directional takes e1 or e2 by the smaller d (the mean of all four K on a
// tie); Weighted blends (e1 (d2 + 1) + e2 (d1 + 1)) / (d1 + d2 + 2).
template <class T, bool Weighted>
void Run(const CfaTile<T>& t, RowSink<T>& sink) {
  thread_local TilePlane<T> green;
  green.Reset(t.width, t.firstRow, t.rows, 1);
  const int64_t end = t.firstRow + t.rows;
  for (int64_t y = t.firstRow - 1; y < end + 1; ++y) GreenRow<T, Weighted>(t, y, green.Row(y));
  const int32_t max = t.maxValue;
  for (int64_t y = t.firstRow; y < end; ++y) {
    const bool red = t.IsRedRow(y), colourFirst = t.ColourFirst(y);
    const T *n = t.Row(y - 1), *c = t.Row(y), *s = t.Row(y + 1);
    const T *gn = green.Row(y - 1), *gc = green.Row(y), *gs = green.Row(y + 1);
    T* own = sink.Own(red);
    T* other = sink.Other(red);
    for (int64_t x = 0; x < int64_t{t.width}; ++x) {
      const int32_t g = gc[x];
      sink.g[x] = static_cast<T>(g);
      if (((x & 1) == 0) == colourFirst) {
        own[x] = c[x];
        const int32_t knw = n[x - 1] - gn[x - 1], kse = s[x + 1] - gs[x + 1];
        const int32_t kne = n[x + 1] - gn[x + 1], ksw = s[x - 1] - gs[x - 1];
        const int32_t d1 = std::abs(n[x - 1] - s[x + 1]) + std::abs(2 * g - gn[x - 1] - gs[x + 1]);
        const int32_t d2 = std::abs(n[x + 1] - s[x - 1]) + std::abs(2 * g - gn[x + 1] - gs[x - 1]);
        int64_t k;
        if constexpr (Weighted) {
          k = RoundedDivide(int64_t{knw + kse} * (d2 + 1) + int64_t{kne + ksw} * (d1 + 1), 2 * (int64_t{d1} + d2 + 2));
        } else {
          k = d1 < d2 ? (knw + kse + 1) >> 1 : d2 < d1 ? (kne + ksw + 1) >> 1 : (knw + kse + kne + ksw + 2) >> 2;
        }
        other[x] = ClampTo<T>(g + static_cast<int32_t>(k), max);
      } else {
        own[x] = ClampTo<T>(g + ((c[x - 1] - gc[x - 1] + c[x + 1] - gc[x + 1] + 1) >> 1), max);
        other[x] = ClampTo<T>(g + ((n[x] - gn[x] + s[x] - gs[x] + 1) >> 1), max);
      }
    }
    sink.Emit(y, 0);
  }
}

}  // namespace

template <class T>
DemosaicAlgorithm<T> DirectionalFilterDemosaic() {
  return {3, Run<T, false>};
}

template <class T>
DemosaicAlgorithm<T> WeightedDirectionalFilterDemosaic() {
  return {3, Run<T, true>};
}

template DemosaicAlgorithm<uint8_t> DirectionalFilterDemosaic();
template DemosaicAlgorithm<uint16_t> DirectionalFilterDemosaic();
template DemosaicAlgorithm<uint8_t> WeightedDirectionalFilterDemosaic();
template DemosaicAlgorithm<uint16_t> WeightedDirectionalFilterDemosaic();

}  // namespace Kestravon::Detail
