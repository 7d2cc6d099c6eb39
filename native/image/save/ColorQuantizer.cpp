/*
 * Reduces a picture of B, G, R rows to at most 256 colours and maps its pixels to palette indices.
 * The constructor reads the rows once to gather the distinct colours; if there are too many, it
 * reads them again, counts them in a coarse colour grid and splits the grid into boxes, each
 * giving one averaged entry. MapRow then searches the sorted exact palette, or looks up the
 * pixel's grid cell in a table filled beforehand.
 */
#include "image/save/ColorQuantizer.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace Kestravon::Detail {
namespace {

constexpr uint32_t kMaxColors = 256;
constexpr uint32_t kCellBits = 5;
constexpr uint32_t kCells = 1u << (3 * kCellBits);

inline uint32_t Rgb(const uint8_t* bgr) { return uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0]; }

// Drops the low 3 bits of each 8-bit sample: 200, 100, 50 becomes cell 25, 12, 6 with index 25 *
// 1024 + 12 * 32 + 6 = 25990. CellIndex takes coordinates already reduced to 0..31.
inline uint32_t CellOf(uint32_t r, uint32_t g, uint32_t b) {
  return (r >> 3) << (2 * kCellBits) | (g >> 3) << kCellBits | (b >> 3);
}

// The sums keep the full 8-bit samples, so a palette entry can be the mean of its pixels and not
// just a cell centre.
struct Cell {
  uint64_t count = 0;
  uint64_t sum[3] = {0, 0, 0};  // r, g, b
};

// A box of cells [lo, hi] per axis (r, g, b) and the pixels it holds.
struct Box {
  std::array<uint32_t, 3> lo;
  std::array<uint32_t, 3> hi;
};

inline uint32_t CellIndex(uint32_t r, uint32_t g, uint32_t b) { return r << (2 * kCellBits) | g << kCellBits | b; }

uint64_t CountIn(const std::vector<Cell>& cells, const Box& box) {
  uint64_t n = 0;
  for (uint32_t r = box.lo[0]; r <= box.hi[0]; ++r)
    for (uint32_t g = box.lo[1]; g <= box.hi[1]; ++g)
      for (uint32_t b = box.lo[2]; b <= box.hi[2]; ++b) n += cells[CellIndex(r, g, b)].count;
  return n;
}

// Shrinks the box to the cells that hold pixels; false if it holds none.
bool Shrink(const std::vector<Cell>& cells, Box& box) {
  // The bounds start crossed over, so the first occupied cell sets both; the box is written back
  // only if one was found.
  std::array<uint32_t, 3> lo = box.hi;
  std::array<uint32_t, 3> hi = box.lo;
  bool any = false;
  for (uint32_t r = box.lo[0]; r <= box.hi[0]; ++r)
    for (uint32_t g = box.lo[1]; g <= box.hi[1]; ++g)
      for (uint32_t b = box.lo[2]; b <= box.hi[2]; ++b) {
        if (cells[CellIndex(r, g, b)].count == 0) continue;
        any = true;
        const uint32_t at[3] = {r, g, b};
        for (int a = 0; a < 3; ++a) {
          lo[a] = std::min(lo[a], at[a]);
          hi[a] = std::max(hi[a], at[a]);
        }
      }
  if (any) {
    box.lo = lo;
    box.hi = hi;
  }
  return any;
}

// Cuts `box` across its longest side at the pixel median; the upper part goes to `upper`.
void Cut(const std::vector<Cell>& cells, Box& box, Box& upper) {
  // The chosen side must span at least two cells, or slab.size() - 2 below would wrap; MedianCut
  // ensures this by picking a box whose longest side is above 0.
  int axis = 0;
  for (int a = 1; a < 3; ++a) {
    if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
  }
  std::vector<uint64_t> slab(box.hi[axis] - box.lo[axis] + 1, 0);
  for (uint32_t r = box.lo[0]; r <= box.hi[0]; ++r)
    for (uint32_t g = box.lo[1]; g <= box.hi[1]; ++g)
      for (uint32_t b = box.lo[2]; b <= box.hi[2]; ++b) {
        const uint32_t at[3] = {r, g, b};
        slab[at[axis] - box.lo[axis]] += cells[CellIndex(r, g, b)].count;
      }
  uint64_t total = 0;
  for (uint64_t n : slab) total += n;
  // The last slab of the lower part: the first where the running count reaches half,
  // kept below the top so both parts hold at least one slab.
  uint64_t running = 0;
  uint32_t split = 0;
  // Slabs {1, 5, 2} total 8: the count reaches 6 at slab 1, so the lower part keeps slabs 0 and 1.
  // With {1, 0, 9} the loop runs out at 2 and the check after it pulls split back to 1.
  for (; split + 1 < slab.size(); ++split) {
    running += slab[split];
    if (2 * running >= total) break;
  }
  if (split + 1 >= slab.size()) split = static_cast<uint32_t>(slab.size()) - 2;
  upper = box;
  box.hi[axis] = box.lo[axis] + split;
  upper.lo[axis] = box.hi[axis] + 1;
}

}  // namespace

ColorQuantizer::ColorQuantizer(RowReader& rows, uint32_t width, uint32_t height) {
  if (CollectExactColors(rows, width, height)) {
    exact_ = true;
  } else {
    MedianCut(rows, width, height);
  }
}

bool ColorQuantizer::CollectExactColors(RowReader& rows, uint32_t width, uint32_t height) {
  std::unordered_set<uint32_t> seen;
  seen.reserve(2 * kMaxColors);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = rows.Row(y);
    // No 24-bit colour equals this, so the first pixel of a row is never skipped; runs of one
    // colour then cost no set lookup.
    uint32_t last = ~0u;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t rgb = Rgb(row + 3 * x);
      if (rgb == last) continue;
      last = rgb;
      seen.insert(rgb);
      if (seen.size() > kMaxColors) return false;
    }
  }
  palette_.assign(seen.begin(), seen.end());
  // MapRow finds a colour by binary search, which needs this order.
  std::sort(palette_.begin(), palette_.end());
  return true;
}

void ColorQuantizer::MedianCut(RowReader& rows, uint32_t width, uint32_t height) {
  std::vector<Cell> cells(kCells);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = rows.Row(y);
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + 3 * x;
      Cell& cell = cells[CellOf(p[2], p[1], p[0])];
      ++cell.count;
      cell.sum[0] += p[2];
      cell.sum[1] += p[1];
      cell.sum[2] += p[0];
    }
  }
  const uint32_t top = (1u << kCellBits) - 1;
  std::vector<Box> boxes{Box{{0, 0, 0}, {top, top, top}}};
  Shrink(cells, boxes[0]);
  while (boxes.size() < kMaxColors) {
    size_t pick = boxes.size();
    uint32_t longest = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (int a = 0; a < 3; ++a) {
        const uint32_t side = boxes[i].hi[a] - boxes[i].lo[a];
        // Boxes are chosen by side length, not by pixel count; single cells never qualify, and the
        // first of equal sides wins.
        if (side > longest) {
          longest = side;
          pick = i;
        }
      }
    }
    if (pick == boxes.size()) break;  // every box is a single cell
    Box upper{};
    Cut(cells, boxes[pick], upper);
    // Both parts are shrunk at once to keep each listed box tight around pixels; the side lengths
    // compared above and the division by n below rely on it.
    const bool lowerHolds = Shrink(cells, boxes[pick]);
    const bool upperHolds = Shrink(cells, upper);
    if (!lowerHolds) {
      boxes[pick] = upper;
    } else if (upperHolds) {
      boxes.push_back(upper);
    }
  }

  palette_.clear();
  for (const Box& box : boxes) {
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t r = box.lo[0]; r <= box.hi[0]; ++r)
      for (uint32_t g = box.lo[1]; g <= box.hi[1]; ++g)
        for (uint32_t b = box.lo[2]; b <= box.hi[2]; ++b) {
          const Cell& cell = cells[CellIndex(r, g, b)];
          for (int a = 0; a < 3; ++a) sum[a] += cell.sum[a];
        }
    const uint64_t n = CountIn(cells, box);
    uint32_t rgb = 0;
    for (int a = 0; a < 3; ++a) rgb = rgb << 8 | static_cast<uint32_t>((sum[a] + n / 2) / n);
    palette_.push_back(rgb);
  }

  // Each cell maps to the entry nearest to its centre.
  cellToIndex_.assign(kCells, 0);
  for (uint32_t cell = 0; cell < kCells; ++cell) {
    // Cell coordinate 25 covers samples 200 to 207 and gets the centre 25 * 8 + 4 = 204.
    const int centre[3] = {static_cast<int>((cell >> (2 * kCellBits)) << 3 | 4),
                           static_cast<int>(((cell >> kCellBits) & top) << 3 | 4),
                           static_cast<int>((cell & top) << 3 | 4)};
    uint32_t best = 0;
    int bestDistance = INT32_MAX;
    for (uint32_t i = 0; i < palette_.size(); ++i) {
      const int dr = static_cast<int>(palette_[i] >> 16) - centre[0];
      const int dg = static_cast<int>((palette_[i] >> 8) & 0xFF) - centre[1];
      const int db = static_cast<int>(palette_[i] & 0xFF) - centre[2];
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    cellToIndex_[cell] = static_cast<uint8_t>(best);
  }
}

void ColorQuantizer::MapRow(const uint8_t* bgr, uint32_t width, uint8_t* indices) const {
  for (uint32_t x = 0; x < width; ++x, bgr += 3) {
    if (exact_) {
      const uint32_t rgb = Rgb(bgr);
      // The colour must be one the constructor saw; for another the search gives the place of the
      // next larger entry, not a match.
      indices[x] = static_cast<uint8_t>(std::lower_bound(palette_.begin(), palette_.end(), rgb) - palette_.begin());
    } else {
      indices[x] = cellToIndex_[CellOf(bgr[2], bgr[1], bgr[0])];
    }
  }
}

}  // namespace Kestravon::Detail
