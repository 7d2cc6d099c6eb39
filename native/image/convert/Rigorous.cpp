// RIGOROUS: adaptive homogeneity-directed demosaicing (Hirakawa and Parks,
// 2005): the image is interpolated twice in full, once along rows and once
// along columns, and each pixel takes the interpolation whose neighbourhood
// is more homogeneous in lightness and colour.
#include "image/convert/CfaTile.h"

#include <algorithm>
#include <cstdlib>

namespace Kestravon::Detail {

namespace {

// One full interpolation and its colour coordinates: L = (R + 2G + B) / 4,
// a = R - G, b = B - G.
template <class T>
struct Candidate {
  TilePlane<T> r, g, b;
  TilePlane<int32_t> l, ca, cb;
  void Reset(const CfaTile<T>& t, uint32_t margin) {
    for (auto* p : {&r, &g, &b}) p->Reset(t.width, t.firstRow, t.rows, margin);
    for (auto* p : {&l, &ca, &cb}) p->Reset(t.width, t.firstRow, t.rows, margin);
  }
};

// Green along one direction: (neighbours) / 2 + (2C - C two away) / 4, as in
// the directional filter, over the tile and 3 samples around it.
template <class T>
void Green(const CfaTile<T>& t, bool horizontal, TilePlane<T>& out) {
  const int64_t end = t.firstRow + t.rows;
  for (int64_t y = t.firstRow - 3; y < end + 3; ++y) {
    const bool colourFirst = t.ColourFirst(y);
    const T *n2 = t.Row(y - 2), *n1 = t.Row(y - 1), *c = t.Row(y), *s1 = t.Row(y + 1), *s2 = t.Row(y + 2);
    T* g = out.Row(y);
    for (int64_t x = -3; x < int64_t{t.width} + 3; ++x) {
      if (((x & 1) == 0) != colourFirst) {
        g[x] = c[x];
        continue;
      }
      const int32_t sum4 = horizontal ? 2 * (c[x - 1] + c[x + 1]) + 2 * c[x] - c[x - 2] - c[x + 2]
                                      : 2 * (n1[x] + s1[x]) + 2 * c[x] - n2[x] - s2[x];
      g[x] = ClampTo<T>((sum4 + 2) >> 2, t.maxValue);
    }
  }
}

// Red and blue by colour differences to the candidate's green (as the edge
// sensing filter does), over the tile and 2 samples around it.
template <class T>
void Colour(const CfaTile<T>& t, const TilePlane<T>& green, Candidate<T>& out) {
  const int64_t end = t.firstRow + t.rows;
  for (int64_t y = t.firstRow - 2; y < end + 2; ++y) {
    const bool red = t.IsRedRow(y), colourFirst = t.ColourFirst(y);
    const T *n = t.Row(y - 1), *c = t.Row(y), *s = t.Row(y + 1);
    const T *gn = green.Row(y - 1), *gc = green.Row(y), *gs = green.Row(y + 1);
    T* own = red ? out.r.Row(y) : out.b.Row(y);
    T* other = red ? out.b.Row(y) : out.r.Row(y);
    T* gg = out.g.Row(y);
    for (int64_t x = -2; x < int64_t{t.width} + 2; ++x) {
      const int32_t g = gc[x];
      gg[x] = static_cast<T>(g);
      if (((x & 1) == 0) == colourFirst) {
        own[x] = c[x];
        const int32_t k = n[x - 1] - gn[x - 1] + n[x + 1] - gn[x + 1] + s[x - 1] - gs[x - 1] + s[x + 1] - gs[x + 1];
        other[x] = ClampTo<T>(g + ((k + 2) >> 2), t.maxValue);
      } else {
        own[x] = ClampTo<T>(g + ((c[x - 1] - gc[x - 1] + c[x + 1] - gc[x + 1] + 1) >> 1), t.maxValue);
        other[x] = ClampTo<T>(g + ((n[x] - gn[x] + s[x] - gs[x] + 1) >> 1), t.maxValue);
      }
    }
    int32_t *l = out.l.Row(y), *ca = out.ca.Row(y), *cb = out.cb.Row(y);
    const T *rr = out.r.Row(y), *bb = out.b.Row(y);
    for (int64_t x = -2; x < int64_t{t.width} + 2; ++x) {
      l[x] = (rr[x] + 2 * gg[x] + bb[x]) >> 2;
      ca[x] = rr[x] - gg[x];
      cb[x] = bb[x] - gg[x];
    }
  }
}

int64_t ColourDistance(const int32_t* ca, const int32_t* cb, int64_t p, const int32_t* ca2, const int32_t* cb2,
                       int64_t q) {
  const int64_t da = ca[p] - ca2[q], db = cb[p] - cb2[q];
  return da * da + db * db;
}

// Homogeneity: the thresholds are the smaller of the two candidates' largest
// differences to their own neighbours along their direction (lightness eL,
// colour eC); a candidate's homogeneity at a pixel is the number of its four
// neighbours within both thresholds. Computed over the tile and 1 around it.
template <class T>
void Homogeneity(const CfaTile<T>& t, const Candidate<T>& h, const Candidate<T>& v, TilePlane<uint8_t>& hh,
                 TilePlane<uint8_t>& hv) {
  const int64_t end = t.firstRow + t.rows;
  for (int64_t y = t.firstRow - 1; y < end + 1; ++y) {
    const int32_t *lh = h.l.Row(y), *ah = h.ca.Row(y), *bh = h.cb.Row(y);
    const int32_t *lv = v.l.Row(y), *av = v.ca.Row(y), *bv = v.cb.Row(y);
    const int32_t *lvN = v.l.Row(y - 1), *avN = v.ca.Row(y - 1), *bvN = v.cb.Row(y - 1);
    const int32_t *lvS = v.l.Row(y + 1), *avS = v.ca.Row(y + 1), *bvS = v.cb.Row(y + 1);
    const int32_t *lhN = h.l.Row(y - 1), *ahN = h.ca.Row(y - 1), *bhN = h.cb.Row(y - 1);
    const int32_t *lhS = h.l.Row(y + 1), *ahS = h.ca.Row(y + 1), *bhS = h.cb.Row(y + 1);
    uint8_t *outH = hh.Row(y), *outV = hv.Row(y);
    for (int64_t x = -1; x < int64_t{t.width} + 1; ++x) {
      const int32_t eL = std::min(std::max(std::abs(lh[x] - lh[x - 1]), std::abs(lh[x] - lh[x + 1])),
                                  std::max(std::abs(lv[x] - lvN[x]), std::abs(lv[x] - lvS[x])));
      const int64_t eC =
          std::min(std::max(ColourDistance(ah, bh, x, ah, bh, x - 1), ColourDistance(ah, bh, x, ah, bh, x + 1)),
                   std::max(ColourDistance(av, bv, x, avN, bvN, x), ColourDistance(av, bv, x, avS, bvS, x)));
      const auto count = [&](const int32_t* l, const int32_t* a, const int32_t* b, const int32_t* lN, const int32_t* aN,
                             const int32_t* bN, const int32_t* lS, const int32_t* aS, const int32_t* bS) {
        int n = 0;
        const auto near = [&](const int32_t* l2, const int32_t* a2, const int32_t* b2, int64_t q) {
          return std::abs(l[x] - l2[q]) <= eL && ColourDistance(a, b, x, a2, b2, q) <= eC;
        };
        n += near(l, a, b, x - 1);
        n += near(l, a, b, x + 1);
        n += near(lN, aN, bN, x);
        n += near(lS, aS, bS, x);
        return static_cast<uint8_t>(n);
      };
      outH[x] = count(lh, ah, bh, lhN, ahN, bhN, lhS, ahS, bhS);
      outV[x] = count(lv, av, bv, lvN, avN, bvN, lvS, avS, bvS);
    }
  }
}

// Each pixel takes the candidate with the larger homogeneity summed over its
// 3x3 neighbourhood, or the mean of both on a tie.
template <class T>
void Run(const CfaTile<T>& t, RowSink<T>& sink) {
  // Per tile, not kept per thread: the two candidates are large for wide images.
  TilePlane<T> greenH, greenV;
  Candidate<T> h, v;
  TilePlane<uint8_t> hh, hv;
  greenH.Reset(t.width, t.firstRow, t.rows, 3);
  greenV.Reset(t.width, t.firstRow, t.rows, 3);
  h.Reset(t, 2);
  v.Reset(t, 2);
  hh.Reset(t.width, t.firstRow, t.rows, 1);
  hv.Reset(t.width, t.firstRow, t.rows, 1);
  Green(t, true, greenH);
  Green(t, false, greenV);
  Colour(t, greenH, h);
  Colour(t, greenV, v);
  Homogeneity(t, h, v, hh, hv);
  for (int64_t y = t.firstRow; y < t.firstRow + t.rows; ++y) {
    const T *rh = h.r.Row(y), *gh = h.g.Row(y), *bh = h.b.Row(y);
    const T *rv = v.r.Row(y), *gv = v.g.Row(y), *bv = v.b.Row(y);
    for (int64_t x = 0; x < int64_t{t.width}; ++x) {
      int32_t sh = 0, sv = 0;
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
          sh += hh.Row(y + dy)[x + dx];
          sv += hv.Row(y + dy)[x + dx];
        }
      if (sh > sv) {
        sink.r[x] = rh[x], sink.g[x] = gh[x], sink.b[x] = bh[x];
      } else if (sv > sh) {
        sink.r[x] = rv[x], sink.g[x] = gv[x], sink.b[x] = bv[x];
      } else {
        sink.r[x] = static_cast<T>((rh[x] + rv[x] + 1) >> 1);
        sink.g[x] = static_cast<T>((gh[x] + gv[x] + 1) >> 1);
        sink.b[x] = static_cast<T>((bh[x] + bv[x] + 1) >> 1);
      }
    }
    sink.Emit(y, 0, t.width);
  }
}

}  // namespace

template <class T>
DemosaicAlgorithm<T> RigorousDemosaic() {
  return {5, Run<T>};
}

template DemosaicAlgorithm<uint8_t> RigorousDemosaic();
template DemosaicAlgorithm<uint16_t> RigorousDemosaic();

}  // namespace Kestravon::Detail
