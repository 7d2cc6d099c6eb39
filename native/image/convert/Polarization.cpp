/*
 * Turns samples taken at four polariser angles, laid out in 2x2 tiles, into an image of one
 * polarisation quantity. ExtractPolarization checks its input, decodes the whole source into a
 * Samples object, and for each output pixel gathers the four angles with AtTile or AtPixel. The
 * result is written as a grey sample or, through Normalised and Heat, as a BGR8 colour.
 * NO_POLARIZATION skips the gathering and writes the decoded samples themselves.
 */
#include "image/convert/Polarization.h"

#include <Kestravon/Exception.h>

#include "image/convert/RowDecoder.h"
#include "image/convert/SourceRows.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Kestravon::Detail {

namespace {

using A = PolarizationAlgorithm;

// Offsets of each angle in the 2x2 tile, in the order 0, 45, 90, 135 degrees.
constexpr int kAngleX[4] = {1, 1, 0, 0};
// Read together, the two tables put 90 and 45 in the upper row of a tile and 135 and 0 in the
// lower one.
constexpr int kAngleY[4] = {1, 0, 0, 1};

struct Intensities {
  double i[4];  // 0, 45, 90, 135 degrees
};

// The decoded samples of the whole image.
class Samples {
 public:
  Samples(const ImageState& s, const RowDecoder& dec)
      : width_(s.width), height_(s.height), values_(s.width * s.height) {
    std::vector<uint8_t> row8(s.width);
    SourceRows rows(s);
    for (uint64_t y = 0; y < s.height; ++y) {
      const uint8_t* src = rows.Row(y);
      uint16_t* out = values_.data() + y * s.width;
      // Eight-bit samples are widened through row8 so that the rest of the code sees one 16-bit
      // type; deeper ones decode straight into place.
      if (dec.decode8) {
        dec.decode8(&src, static_cast<uint32_t>(s.width), {row8.data(), nullptr, nullptr, nullptr}, *s.info);
        std::copy(row8.begin(), row8.end(), out);
      } else {
        dec.decode16(&src, static_cast<uint32_t>(s.width), {out, nullptr, nullptr, nullptr}, *s.info);
      }
    }
  }
  double At(int64_t x, int64_t y) const {
    // Reflection keeps odd and even coordinates apart, so a position outside the image yields a
    // sample of the same angle: in a width of 4, column 4 reads column 2 and column -1 reads
    // column 1. That needs at least two samples each way, which ExtractPolarization checks.
    x = Reflect101(x, static_cast<int64_t>(width_));
    y = Reflect101(y, static_cast<int64_t>(height_));
    return values_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)];
  }
  uint16_t Raw(uint64_t x, uint64_t y) const { return values_[y * width_ + x]; }

 private:
  uint64_t width_, height_;
  std::vector<uint16_t> values_;
};

// The four angles at a tile (quarter resolution).
Intensities AtTile(const Samples& s, int64_t tx, int64_t ty) {
  Intensities r;
  for (int a = 0; a < 4; ++a) r.i[a] = s.At(2 * tx + kAngleX[a], 2 * ty + kAngleY[a]);
  return r;
}

// The four angles at a pixel: its own sample for its own angle, the mean of
// the two nearest samples in line, or of the four nearest diagonal ones.
Intensities AtPixel(const Samples& s, int64_t x, int64_t y) {
  Intensities r;
  for (int a = 0; a < 4; ++a) {
    // At pixel (2, 0) the own angle is 90; 135 comes from above and below, 45 from left and right,
    // and 0 from the four diagonals.
    const bool xOn = (x & 1) == kAngleX[a], yOn = (y & 1) == kAngleY[a];
    if (xOn && yOn)
      r.i[a] = s.At(x, y);
    else if (xOn)
      r.i[a] = (s.At(x, y - 1) + s.At(x, y + 1)) / 2;
    else if (yOn)
      r.i[a] = (s.At(x - 1, y) + s.At(x + 1, y)) / 2;
    else
      r.i[a] = (s.At(x - 1, y - 1) + s.At(x + 1, y - 1) + s.At(x - 1, y + 1) + s.At(x + 1, y + 1)) / 4;
  }
  return r;
}

// The value an algorithm shows, normalised to 0 .. 1.
double Normalised(A algorithm, const Intensities& v, double max) {
  // S0 averages the sums of the two crossed pairs and reaches 2 * max; S1 and S2 run from -max to
  // max and are shifted to start at 0. Intensities 200, 150, 100, 150 with max 255 give s0 = 300,
  // s1 = 100, s2 = 0, so S0 shows 0.59, S1 0.70, the degree 1/3 and the angle 0.5.
  const double s0 = (v.i[0] + v.i[1] + v.i[2] + v.i[3]) / 2, s1 = v.i[0] - v.i[2], s2 = v.i[1] - v.i[3];
  switch (algorithm) {
    case A::QUADRANT_I0_GRAYSCALE:
      return v.i[0] / max;
    case A::QUADRANT_I45_GRAYSCALE:
      return v.i[1] / max;
    case A::QUADRANT_I90_GRAYSCALE:
      return v.i[2] / max;
    case A::QUADRANT_I135_GRAYSCALE:
      return v.i[3] / max;
    case A::STOKES_S0_GRAYSCALE:
    case A::STOKES_S0_HEATMAP:
      return s0 / (2 * max);
    case A::STOKES_S1_GRAYSCALE:
    case A::STOKES_S1_HEATMAP:
      return (s1 + max) / (2 * max);
    case A::STOKES_S2_GRAYSCALE:
    case A::STOKES_S2_HEATMAP:
      return (s2 + max) / (2 * max);
    case A::DOLP_GRAYSCALE:
    case A::DOLP_HEATMAP:
      // Black would divide by zero. Samples that disagree can pass 1: light at 0 degrees alone
      // gives s0 = max / 2 and s1 = max, a ratio of 2 before the cap.
      return s0 > 0 ? std::min(1.0, std::sqrt(s1 * s1 + s2 * s2) / s0) : 0.0;
    default:
      // Half of atan2 lies in -pi/2 to pi/2, which is moved to 0 to 1; with s1 = s2 = 0 it comes
      // out at 0.5.
      return (std::atan2(s2, s1) / 2 + M_PI / 2) / M_PI;  // AOP
  }
}

bool IsHeatmap(A a) {
  return a == A::STOKES_S0_HEATMAP || a == A::STOKES_S1_HEATMAP || a == A::STOKES_S2_HEATMAP || a == A::DOLP_HEATMAP ||
         a == A::AOP_HEATMAP;
}

// Relies on the four quadrant values being consecutive; ExtractPolarization also indexes with a -
// 1, so they must begin at 1 and follow the order of Intensities.
bool IsQuadrant(A a) { return a >= A::QUADRANT_I0_GRAYSCALE && a <= A::QUADRANT_I135_GRAYSCALE; }

// The blue-cyan-green-yellow-red colour map: each channel a tent 1.5 - |4n - c|, clamped.
void Heat(double n, uint8_t* bgr) {
  const auto tent = [n](double centre) {
    // Both ends are half bright: n = 0 gives blue 128 alone, n = 0.5 gives 128, 255, 128 and n = 1
    // gives red 128 alone.
    const double v = std::clamp(1.5 - std::abs(4 * n - centre), 0.0, 1.0);
    return static_cast<uint8_t>(std::lround(v * 255));
  };
  bgr[0] = tent(1);
  bgr[1] = tent(2);
  bgr[2] = tent(3);
}

}  // namespace

void ExtractPolarization(const ImageState& src, ImageState& dst, PolarizationAlgorithm algorithm,
                         PolarizationResolution resolution) {
  const PixelFormatInfo& from = *src.info;
  if (from.kind != FormatKind::Polarized)
    KESTRAVON_THROW(KESTRAVON_ERR_IM_NOT_SUPPORTED,
                    (std::string("Polarisation extraction needs polarised data, not ") + from.name).c_str());
  const auto a = static_cast<int32_t>(algorithm);
  if (a < 0 || a > static_cast<int32_t>(A::AOP_HEATMAP))
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, ("Unknown polarisation algorithm " + std::to_string(a)).c_str());
  if (resolution != PolarizationResolution::QUARTER_RESOLUTION && resolution != PolarizationResolution::FULL_RESOLUTION)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER,
                    ("Unknown polarisation resolution " + std::to_string(static_cast<int32_t>(resolution))).c_str());
  if (src.width < 2 || src.height < 2)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Polarisation extraction needs at least one 2 x 2 tile");
  if (src.bufferSize < src.geometry.imageSize || !src.data)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, "The polarised image's buffer is shorter than its geometry");

  const RowDecoder dec = MakeRowDecoder(from);
  const Samples samples(src, dec);
  const double max = static_cast<double>((1u << dec.depth) - 1);
  const bool wide = dec.depth > 8;
  const PixelFormatEnums format = IsHeatmap(algorithm) ? PixelFormatEnums::BGR8
                                  : wide               ? PixelFormatEnums::Mono16
                                                       : PixelFormatEnums::Mono8;
  const bool quarter = resolution == PolarizationResolution::QUARTER_RESOLUTION && algorithm != A::NO_POLARIZATION;
  // An odd last column or row belongs to no full tile and is dropped at quarter resolution: 5
  // columns give 2.
  const uint64_t width = quarter ? src.width / 2 : src.width, height = quarter ? src.height / 2 : src.height;

  dst.Reset(format, width, height, src.offsetX, src.offsetY, nullptr, ImageState::kUnknownSize, false);
  const uint64_t validPayloadSize = dst.validPayloadSize;
  dst.CopyMetadataFrom(src);
  dst.validPayloadSize = validPayloadSize;
  dst.tlPayloadType = PayloadTypeInfoIDs::PAYLOAD_TYPE_IMAGE;
  dst.payloadType = static_cast<uint64_t>(PayloadTypeInfoIDs::PAYLOAD_TYPE_IMAGE);

  const uint32_t up = wide ? 16 - dec.depth : 0;
  const double outMax = wide ? 65535.0 : 255.0;
  for (uint64_t y = 0; y < height; ++y) {
    uint8_t* row = dst.data + y * dst.geometry.stride;
    for (uint64_t x = 0; x < width; ++x) {
      if (algorithm == A::NO_POLARIZATION) {
        const uint16_t v = samples.Raw(x, y);
        if (wide)
          StoreLe16(row + 2 * x, static_cast<uint16_t>(v << up));
        else
          row[x] = static_cast<uint8_t>(v);
        continue;
      }
      const Intensities v = quarter ? AtTile(samples, static_cast<int64_t>(x), static_cast<int64_t>(y))
                                    : AtPixel(samples, static_cast<int64_t>(x), static_cast<int64_t>(y));
      if (IsHeatmap(algorithm)) {
        Heat(Normalised(algorithm, v, max), row + 3 * x);
        continue;
      }
      long out;
      // Quadrants are shifted, not scaled, so that they match the samples NO_POLARIZATION writes:
      // at 12 bits a mean of 1200.5 rounds to 1201 and is stored as 19216. The other quantities
      // are scaled to outMax instead.
      if (IsQuadrant(algorithm))
        out = std::lround(v.i[a - 1]) << up;  // interpolated values round to the nearest sample value
      else
        out = std::lround(Normalised(algorithm, v, max) * outMax);
      if (wide)
        StoreLe16(row + 2 * x, static_cast<uint16_t>(std::clamp<long>(out, 0, 65535)));
      else
        row[x] = static_cast<uint8_t>(std::clamp<long>(out, 0, 255));
    }
  }
}

}  // namespace Kestravon::Detail
