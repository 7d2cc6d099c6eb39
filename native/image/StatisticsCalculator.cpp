// Image::CalculateStatistics: one pass over the decoded rows, one histogram
// per enabled channel the image has; everything else follows from the
// histograms.
#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>
#include <Kestravon/ImageStatistics.h>

#include "image/ImageState.h"
#include "image/convert/RowDecoder.h"
#include "image/convert/RowEncoder.h"
#include "image/convert/SourceRows.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Kestravon {

namespace Detail {

// Calculate prepares one histogram per wanted channel, Accumulate fills them row by row, calling
// Hsl for colour pixels when needed, and Calculate then derives range, minimum, maximum and mean.
// All arrays share one channel index: 0 is grey or luma, 1 to 3 are red, green and blue, 4 is hue,
// 5 saturation and 6 lightness.
struct StatisticsAccess {
  using C = StatisticsChannel;
  static constexpr uint32_t kHueValues = 360;
  static constexpr uint32_t kHslValues = 256;

  // Hue in whole degrees (rounded half up), HSL saturation and lightness scaled to 0..255, of
  // components 0..max (grey has hue and saturation 0).
  static void Hsl(uint32_t r, uint32_t g, uint32_t b, uint32_t max, uint32_t& h, uint32_t& s, uint32_t& l) {
    const uint32_t hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo, sum = hi + lo;
    // Adding max, half the divisor, rounds half up: pure red with max 255 gives (255 * 255 + 255)
    // / 510 = 128.
    l = static_cast<uint32_t>((uint64_t{sum} * 255 + max) / (2 * uint64_t{max}));
    if (d == 0) {
      h = s = 0;
      return;
    }
    // S = d / (1 - |2L - 1|) in units of max: d / (max - |sum - max|).
    const uint32_t den = max - (sum > max ? sum - max : max - sum);
    // den cannot be 0 here: with d > 0 and components within 0..max, sum lies strictly between 0
    // and 2 * max.
    s = std::min<uint32_t>(255, static_cast<uint32_t>((uint64_t{d} * 255 + den / 2) / den));
    // H = 60 * (sector + (p - q) / d) degrees, kept as the exact fraction
    // num / d and rounded half up like S and L; 359.5 and above come round
    // to 0.
    const auto signedOf = [](uint32_t v) { return static_cast<int64_t>(v); };
    int64_t num;
    // When two components tie for the highest, either branch gives the same hue, so the order of
    // the tests does not matter.
    if (hi == r)
      num = 60 * (signedOf(g) - signedOf(b));
    else if (hi == g)
      num = 60 * (signedOf(b) - signedOf(r) + 2 * signedOf(d));
    else
      num = 60 * (signedOf(r) - signedOf(g) + 4 * signedOf(d));
    // Reds with more blue than green come out negative and are moved up one full circle. For r =
    // 255, g = 0, b = 1 and max 255, num becomes -60 + 91800 = 91740, which rounds to 360 and is
    // then folded to 0; index 360 would lie past the hue histogram.
    if (num < 0) num += int64_t{kHueValues} * d;
    const auto rounded = static_cast<uint32_t>((2 * num + d) / (2 * int64_t{d}));
    h = rounded == kHueValues ? 0 : rounded;
  }

  // T must match the decoder's depth: uint8_t for 8 bits, uint16_t for the rest. The histograms in
  // counts must already have their full size for each wanted channel, since decoded values index
  // them without a bounds check.
  template <class T>
  static void Accumulate(const ImageState& s, const RowDecoder& dec, const std::array<bool, 7>& want,
                         std::array<std::vector<uint64_t>, 7>& counts) {
    const auto width = static_cast<uint32_t>(s.width);
    const uint32_t max = (1u << dec.depth) - 1;
    // One allocation holds four planes of width samples each, reused for every row.
    std::vector<T> buffer(size_t{4} * width);
    const Planes<T> planes{buffer.data(), buffer.data() + width, buffer.data() + 2 * size_t{width},
                           buffer.data() + 3 * size_t{width}};
    const bool colour = dec.channels != Channels::Grey;
    const bool hsl = want[4] || want[5] || want[6];
    SourceRows source(s);
    for (uint64_t y = 0; y < s.height; ++y) {
      const uint8_t* rows[4];
      source.At(y, rows);
      if constexpr (sizeof(T) == 1)
        dec.decode8(rows, width, planes, *s.info);
      else
        dec.decode16(rows, width, planes, *s.info);
      for (uint32_t x = 0; x < width; ++x) {
        // Grey rows fill only the first plane, and Calculate never wants channels 1 to 6 for them.
        if (!colour) {
          if (want[0]) ++counts[0][planes[0][x]];
          continue;
        }
        const uint32_t r = planes[0][x], g = planes[1][x], b = planes[2][x];
        if (want[0]) ++counts[0][Luma(r, g, b)];
        if (want[1]) ++counts[1][r];
        if (want[2]) ++counts[2][g];
        if (want[3]) ++counts[3][b];
        if (hsl) {
          uint32_t h, sat, l;
          Hsl(r, g, b, max, h, sat, l);
          if (want[4]) ++counts[4][h];
          if (want[5]) ++counts[5][sat];
          if (want[6]) ++counts[6][l];
        }
      }
    }
  }

  static void Calculate(const ImageState& s, ImageStatistics& stats) {
    // Results are cleared before any check, so a throw or an empty image leaves no values from an
    // earlier call.
    for (auto& r : stats.results_) r = ImageStatistics::Result{};
    const RowDecoder dec = MakeRowDecoder(*s.info);
    if (!dec)
      KESTRAVON_THROW(KESTRAVON_ERR_IM_NOT_SUPPORTED,
                      (std::string("Statistics of ") + s.info->name + " images are not supported").c_str());
    // This comes before the buffer check, so an image without pixels needs no buffer.
    if (s.width == 0 || s.height == 0) return;
    if (!s.data || s.bufferSize < s.geometry.imageSize)
      KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, "The image's buffer is shorter than its geometry");
    const bool colour = dec.channels != Channels::Grey;
    const uint32_t values = 1u << dec.depth;
    std::array<bool, 7> want{};
    std::array<std::vector<uint64_t>, 7> counts;
    for (size_t c = 0; c < 7; ++c) {
      // Colour channels enabled on a grey image are skipped without an error and keep their
      // cleared results.
      want[c] = stats.enabled_[c] && (c == 0 || colour);
      // Channels 0 to 3 get one bin per sample value, 4096 at 12 bits; hue and the other two have
      // fixed sizes at any depth.
      if (want[c]) counts[c].assign(c < 4 ? values : c == 4 ? kHueValues : kHslValues, 0);
    }
    if (dec.depth == 8)
      Accumulate<uint8_t>(s, dec, want, counts);
    else
      Accumulate<uint16_t>(s, dec, want, counts);

    for (size_t c = 0; c < 7; ++c) {
      if (!want[c]) continue;
      ImageStatistics::Result& r = stats.results_[c];
      const std::vector<uint64_t>& h = counts[c];
      r.histogram.resize(h.size());
      r.rangeMax = static_cast<uint32_t>(h.size() - 1);
      uint64_t total = 0;
      double sum = 0;
      bool first = true;
      for (size_t v = 0; v < h.size(); ++v) {
        // Only the published count is capped to fit int32_t; total and sum use the full 64-bit
        // count, so the mean is not distorted.
        r.histogram[v] = static_cast<int32_t>(std::min<uint64_t>(h[v], INT32_MAX));
        if (!h[v]) continue;
        // Bins are visited in ascending order, so the first filled one is the minimum and the last
        // filled one the maximum.
        if (first) r.pixelValueMin = static_cast<uint32_t>(v), first = false;
        r.pixelValueMax = static_cast<uint32_t>(v);
        total += h[v];
        sum += static_cast<double>(h[v]) * static_cast<double>(v);
      }
      // With 3 pixels of value 10 and 1 of value 20, sum is 50, total is 4 and the mean 12.5.
      r.mean = total ? static_cast<float>(sum / static_cast<double>(total)) : 0.0f;
    }
  }
};

}  // namespace Detail

void Image::CalculateStatistics(ImageStatistics& statistics) const {
  Detail::StatisticsAccess::Calculate(*state_, statistics);
}

}  // namespace Kestravon
