#include <Kestravon/Image.h>

#include "ImageTestSupport.h"
#include "image/convert/SimdKernels.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <string>

using namespace Kestravon;
using namespace KestravonTest;
using PF = PixelFormatEnums;
using CPA = ColorProcessingAlgorithm;

namespace {

constexpr CPA kAlgorithms[] = {CPA::NEAREST_NEIGHBOR, CPA::EDGE_SENSING,       CPA::HQ_LINEAR,
                               CPA::RIGOROUS,         CPA::DIRECTIONAL_FILTER, CPA::WEIGHTED_DIRECTIONAL_FILTER};

// The colour (0 R, 1 G, 2 B) a pattern puts at (x, y), from the names: the
// first two letters are row 0, the next two row 1.
int ColourAt(const char* pattern, uint64_t x, uint64_t y) {
  const char c = pattern[2 * (y & 1) + (x & 1)];
  return c == 'R' ? 0 : c == 'G' ? 1 : 2;
}

struct Pattern {
  const char* letters;  // row 0 then row 1
  PF format8, format16, format12p;
  int opencvBgr;  // OpenCV names the pattern shifted by one
};

constexpr Pattern kPatterns[] = {
    {"RGGB", PF::BayerRG8, PF::BayerRG16, PF::BayerRG12p, cv::COLOR_BayerBG2BGR},
    {"GRBG", PF::BayerGR8, PF::BayerGR16, PF::BayerGR12p, cv::COLOR_BayerGB2BGR},
    {"GBRG", PF::BayerGB8, PF::BayerGB16, PF::BayerGB12p, cv::COLOR_BayerGR2BGR},
    {"BGGR", PF::BayerBG8, PF::BayerBG16, PF::BayerBG12p, cv::COLOR_BayerRG2BGR},
};

// A mosaic of a picture given as a function of (x, y, colour).
template <class F>
std::vector<uint16_t> Mosaic(const char* pattern, uint64_t w, uint64_t h, F picture) {
  std::vector<uint16_t> v(w * h);
  for (uint64_t y = 0; y < h; ++y)
    for (uint64_t x = 0; x < w; ++x) v[y * w + x] = static_cast<uint16_t>(picture(x, y, ColourAt(pattern, x, y)));
  return v;
}

ImagePtr MosaicImage(PF format, uint64_t w, uint64_t h, const std::vector<uint16_t>& v) {
  ImagePtr image = Image::Create(w, h, 0, 0, format);
  auto* p = static_cast<uint8_t*>(image->GetData());
  const uint64_t stride = image->GetStride();
  for (uint64_t y = 0; y < h; ++y) {
    uint8_t* row = p + y * stride;
    for (uint64_t x = 0; x < w; ++x) {
      const uint16_t s = v[y * w + x];
      if (image->GetBitsPerPixel() == 8) {
        row[x] = static_cast<uint8_t>(s);
      } else if (image->GetBitsPerPixel() == 16) {
        row[2 * x] = static_cast<uint8_t>(s);
        row[2 * x + 1] = static_cast<uint8_t>(s >> 8);
      } else {  // 12p: pixel pairs in three bytes, the first in the low bits
        uint8_t* q = row + x / 2 * 3;
        if (x % 2 == 0) {
          q[0] = static_cast<uint8_t>(s);
          q[1] = static_cast<uint8_t>((q[1] & 0xF0) | (s >> 8));
        } else {
          q[1] = static_cast<uint8_t>((q[1] & 0x0F) | ((s & 0x0F) << 4));
          q[2] = static_cast<uint8_t>(s >> 4);
        }
      }
    }
  }
  return image;
}

// Sample c (B 0, G 1, R 2 of BGR8; 16-bit for BGR16) at (x, y).
int At(const ImagePtr& bgr, uint64_t x, uint64_t y, int c) {
  const auto* p = static_cast<const uint8_t*>(bgr->GetData()) + y * bgr->GetStride();
  if (bgr->GetPixelFormat() == PF::BGR8) return p[3 * x + c];
  return p[6 * x + 2 * c] | (p[6 * x + 2 * c + 1] << 8);
}

std::string Name(CPA a) { return std::to_string(static_cast<int>(a)); }

}  // namespace

// A flat colour has no edges and no Laplacian: every algorithm, at every
// pattern, depth and packing, reproduces it at every pixel, borders included.
TEST(Demosaic, AFlatColourIsReproducedEverywhere) {
  for (const Pattern& p : kPatterns)
    for (const PF format : {p.format8, p.format16, p.format12p})
      for (CPA a : kAlgorithms) {
        SCOPED_TRACE(std::string(p.letters) + " format " + std::to_string(static_cast<int>(format)) + " algorithm " +
                     Name(a));
        const int scale = format == p.format8 ? 1 : format == p.format16 ? 256 : 16;
        const int colour[3] = {200 * scale, 100 * scale, 50 * scale};
        const uint64_t w = 9, h = 7;
        ImagePtr image =
            MosaicImage(format, w, h, Mosaic(p.letters, w, h, [&](auto, auto, int c) { return colour[c]; }));
        const PF out = format == p.format8 ? PF::BGR8 : PF::BGR16;
        const int up = format == p.format12p ? 16 : 1;  // 12-bit values land MSB-aligned in 16 bits
        ImagePtr bgr = image->Convert(out, a);
        for (uint64_t y = 0; y < h; ++y)
          for (uint64_t x = 0; x < w; ++x) {
            ASSERT_EQ(colour[2] * up, At(bgr, x, y, 0)) << x << "," << y;
            ASSERT_EQ(colour[1] * up, At(bgr, x, y, 1)) << x << "," << y;
            ASSERT_EQ(colour[0] * up, At(bgr, x, y, 2)) << x << "," << y;
          }
      }
}

// HQ_LINEAR against the published 5x5 filters (in eighths), applied as
// convolutions in floating point, on interior pixels of a noisy mosaic.
TEST(Demosaic, HqLinearIsTheGradientCorrectedLinearFilter) {
  using K = std::array<std::array<double, 5>, 5>;
  const K greenAtColour = {{{0, 0, -1, 0, 0}, {0, 0, 2, 0, 0}, {-1, 2, 4, 2, -1}, {0, 0, 2, 0, 0}, {0, 0, -1, 0, 0}}};
  const K rowColourAtGreen = {
      {{0, 0, 0.5, 0, 0}, {0, -1, 0, -1, 0}, {-1, 4, 5, 4, -1}, {0, -1, 0, -1, 0}, {0, 0, 0.5, 0, 0}}};
  const K columnColourAtGreen = {
      {{0, 0, -1, 0, 0}, {0, -1, 4, -1, 0}, {0.5, 0, 5, 0, 0.5}, {0, -1, 4, -1, 0}, {0, 0, -1, 0, 0}}};
  const K otherAtColour = {
      {{0, 0, -1.5, 0, 0}, {0, 2, 0, 2, 0}, {-1.5, 0, 6, 0, -1.5}, {0, 2, 0, 2, 0}, {0, 0, -1.5, 0, 0}}};
  const uint64_t w = 24, h = 18;
  const Bytes noise = RandomBytes(w * h, 3);
  for (const Pattern& p : kPatterns) {
    SCOPED_TRACE(p.letters);
    std::vector<uint16_t> mosaic(noise.begin(), noise.end());
    ImagePtr bgr = MosaicImage(p.format8, w, h, mosaic)->Convert(PF::BGR8, CPA::HQ_LINEAR);
    const auto apply = [&](const K& k, uint64_t x, uint64_t y) {
      double sum = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) sum += k[dy + 2][dx + 2] * mosaic[(y + dy) * w + (x + dx)];
      return static_cast<int>(std::clamp(std::floor(sum / 8 + 0.5), 0.0, 255.0));
    };
    for (uint64_t y = 2; y < h - 2; ++y)
      for (uint64_t x = 2; x < w - 2; ++x) {
        const int own = ColourAt(p.letters, x, y);
        int expected[3];
        if (own == 1) {
          const int rowColour = ColourAt(p.letters, x + 1, y);  // the colour left and right
          expected[1] = mosaic[y * w + x];
          expected[rowColour] = apply(rowColourAtGreen, x, y);
          expected[2 - rowColour] = apply(columnColourAtGreen, x, y);
        } else {
          expected[own] = mosaic[y * w + x];
          expected[1] = apply(greenAtColour, x, y);
          expected[2 - own] = apply(otherAtColour, x, y);
        }
        for (int c = 0; c < 3; ++c) ASSERT_EQ(expected[c], At(bgr, x, y, 2 - c)) << x << "," << y << " colour " << c;
      }
  }
}

// Edge-directed algorithms interpolate along a straight edge of a grey
// picture, so they keep it sharp; the linear filters blur across it.
TEST(Demosaic, EdgeDirectedAlgorithmsKeepStraightEdgesSharp) {
  const uint64_t w = 20, h = 20;
  const struct {
    CPA algorithm;
    int tolerance;  // largest error allowed at interior pixels
  } cases[] = {
      {CPA::EDGE_SENSING, 0}, {CPA::DIRECTIONAL_FILTER, 0}, {CPA::WEIGHTED_DIRECTIONAL_FILTER, 1}, {CPA::RIGOROUS, 0}};
  for (bool vertical : {true, false})
    for (const Pattern& p : kPatterns) {
      const auto picture = [vertical](uint64_t x, uint64_t y, int) { return (vertical ? x : y) >= 9 ? 200 : 20; };
      ImagePtr image = MosaicImage(p.format8, w, h, Mosaic(p.letters, w, h, picture));
      const auto maxError = [&](CPA a) {
        ImagePtr bgr = image->Convert(PF::BGR8, a);
        int worst = 0;
        for (uint64_t y = 4; y < h - 4; ++y)
          for (uint64_t x = 4; x < w - 4; ++x)
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(At(bgr, x, y, c) - picture(x, y, c)));
        return worst;
      };
      SCOPED_TRACE(std::string(p.letters) + (vertical ? " vertical" : " horizontal"));
      for (const auto& c : cases) EXPECT_LE(maxError(c.algorithm), c.tolerance) << Name(c.algorithm);
      EXPECT_GT(maxError(CPA::HQ_LINEAR), 20);
      EXPECT_GT(maxError(CPA::NEAREST_NEIGHBOR), 20);
    }
}

TEST(Demosaic, TheSixAlgorithmsAreDistinctAndIppIsHqLinear) {
  const uint64_t w = 32, h = 24;
  const Bytes noise = RandomBytes(w * h, 11);
  ImagePtr image = MosaicImage(PF::BayerGR8, w, h, std::vector<uint16_t>(noise.begin(), noise.end()));
  std::vector<Bytes> results;
  for (CPA a : kAlgorithms) results.push_back(PixelsOf(image->Convert(PF::RGB8, a)));
  for (size_t i = 0; i < results.size(); ++i)
    for (size_t j = i + 1; j < results.size(); ++j)
      EXPECT_NE(results[i], results[j]) << Name(kAlgorithms[i]) << " and " << Name(kAlgorithms[j]);
  EXPECT_EQ(PixelsOf(image->Convert(PF::RGB8, CPA::HQ_LINEAR)), PixelsOf(image->Convert(PF::RGB8, CPA::IPP)));
  EXPECT_EQ(PixelsOf(image->Convert(PF::RGB8, CPA::HQ_LINEAR)), PixelsOf(image->Convert(PF::RGB8, CPA::DEFAULT)));
}

// Nearest neighbour copies each 2x2 cell's samples: every pixel of the cell
// gets the cell's red and blue and the green of its own row.
TEST(Demosaic, NearestNeighbourCopiesTheCellsSamples) {
  const Bytes mosaic = {10, 20, 30, 40,  //
                        50, 60, 70, 80,  //
                        11, 21, 31, 41,  //
                        51, 61, 71, 81};
  ImagePtr rgb = MakeImage(PF::BayerRG8, 4, 4, mosaic)->Convert(PF::RGB8, CPA::NEAREST_NEIGHBOR);
  const Bytes expected = {10, 20, 60, 10, 20, 60, 30, 40, 80, 30, 40, 80,  //
                          10, 50, 60, 10, 50, 60, 30, 70, 80, 30, 70, 80,  //
                          11, 21, 61, 11, 21, 61, 31, 41, 81, 31, 41, 81,  //
                          11, 51, 61, 11, 51, 61, 31, 71, 81, 31, 71, 81};
  EXPECT_EQ(expected, PixelsOf(rgb));
}

// OpenCV's edge-aware demosaicing chooses green the same way (its red and
// blue are bilinear, ours follow colour differences): interior greens agree.
TEST(Demosaic, EdgeSensingGreenAgreesWithOpenCvEdgeAware) {
  const int w = 40, h = 30;
  const Bytes noise = RandomBytes(w * h, 21);
  for (const Pattern& p : kPatterns) {
    SCOPED_TRACE(p.letters);
    cv::Mat mosaic(h, w, CV_8UC1, const_cast<uint8_t*>(noise.data()));
    cv::Mat reference;
    cv::cvtColor(mosaic, reference, p.opencvBgr + (cv::COLOR_BayerBG2BGR_EA - cv::COLOR_BayerBG2BGR));
    ImagePtr bgr = MakeImage(p.format8, w, h, noise)->Convert(PF::BGR8, CPA::EDGE_SENSING);
    for (int y = 2; y < h - 2; ++y)
      for (int x = 2; x < w - 2; ++x) ASSERT_EQ(reference.at<cv::Vec3b>(y, x)[1], At(bgr, x, y, 1)) << x << "," << y;
  }
}

// The vector kernels do a prefix of each row and the scalar code the rest:
// results are identical with and without them, at odd widths and tiny images.
TEST(Demosaic, VectorAndScalarPathsAgree) {
  const uint64_t widths[] = {1, 2, 3, 5, 17, 34, 64, 67, 131, 200};
  const uint64_t heights[] = {1, 2, 5};
  const bool simd = Detail::SimdEnabled();
  for (uint64_t w : widths)
    for (uint64_t h : heights) {
      const Bytes noise = RandomBytes(w * h * 4, static_cast<uint32_t>(w * 31 + h));
      struct Case {
        PF source;
        PF destination;
        CPA algorithm;
      } cases[] = {
          {PF::BayerRG8, PF::BGR8, CPA::HQ_LINEAR},
          {PF::BayerGB8, PF::RGB8, CPA::HQ_LINEAR},
          {PF::BayerGR8, PF::BGR8, CPA::NEAREST_NEIGHBOR},
          {PF::BayerBG8, PF::RGB8, CPA::NEAREST_NEIGHBOR},
          {PF::BayerRG8, PF::BGR8, CPA::EDGE_SENSING},
          {PF::BayerGB8, PF::RGB8, CPA::EDGE_SENSING},
          {PF::BayerBG8, PF::BGR8, CPA::RIGOROUS},
          {PF::BayerGR8, PF::Mono8, CPA::DIRECTIONAL_FILTER},
          {PF::BayerRG8, PF::BGRa8, CPA::WEIGHTED_DIRECTIONAL_FILTER},
          {PF::Mono12p, PF::Mono16, CPA::DEFAULT},
          {PF::RGB8, PF::BGR8, CPA::DEFAULT},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " source " +
                     std::to_string(static_cast<int>(c.source)) + " algorithm " + Name(c.algorithm));
        ImagePtr image = Image::Create(w, h, 0, 0, c.source);
        std::copy_n(noise.begin(), image->GetImageSize(), static_cast<uint8_t*>(image->GetData()));
        Detail::SetSimdEnabled(false);
        const Bytes scalar = PixelsOf(image->Convert(c.destination, c.algorithm));
        Detail::SetSimdEnabled(true);
        ASSERT_EQ(__builtin_cpu_supports("avx2") != 0, Detail::SimdEnabled()) << "vector kernels run where they can";
        const Bytes vector = PixelsOf(image->Convert(c.destination, c.algorithm));
        EXPECT_EQ(scalar, vector);
        Detail::SetWideSimdEnabled(false);
        EXPECT_EQ(scalar, PixelsOf(image->Convert(c.destination, c.algorithm))) << "AVX2 kernels";
        Detail::SetWideSimdEnabled(true);
      }
      for (PF yuv : {PF::YUV422_8_UYVY, PF::YUV422_8, PF::YCbCr601_422_8_CbYCrY}) {
        if (w % 2) continue;
        ImagePtr image = Image::Create(w, h, 0, 0, yuv);
        std::copy_n(noise.begin(), image->GetImageSize(), static_cast<uint8_t*>(image->GetData()));
        Detail::SetSimdEnabled(false);
        const Bytes scalar = PixelsOf(image->Convert(PF::BGR8));
        Detail::SetSimdEnabled(true);
        EXPECT_EQ(scalar, PixelsOf(image->Convert(PF::BGR8))) << w << " x " << h;
      }
    }
  Detail::SetSimdEnabled(simd);
}

// Nearest neighbour writes large outputs past the caches where the rows are
// aligned (1536 wide) and plainly where they are not (1538 wide), with the
// AVX-512 kernels and with the AVX2 ones.
TEST(Demosaic, LargeOutputsAgreeWithTheScalarPath) {
  const bool simd = Detail::SimdEnabled();
  for (uint64_t w : {1536u, 1538u}) {
    const uint64_t h = 1000;
    const Bytes noise = RandomBytes(w * h, static_cast<uint32_t>(w));
    ImagePtr image = Image::Create(w, h, 0, 0, PF::BayerGR8);
    std::copy_n(noise.begin(), image->GetImageSize(), static_cast<uint8_t*>(image->GetData()));
    Detail::SetSimdEnabled(false);
    const Bytes scalar = PixelsOf(image->Convert(PF::BGR8, CPA::NEAREST_NEIGHBOR));
    Detail::SetSimdEnabled(true);
    EXPECT_EQ(scalar, PixelsOf(image->Convert(PF::BGR8, CPA::NEAREST_NEIGHBOR))) << w << " wide";
    Detail::SetWideSimdEnabled(false);
    EXPECT_EQ(scalar, PixelsOf(image->Convert(PF::BGR8, CPA::NEAREST_NEIGHBOR))) << w << " wide, AVX2 kernels";
    Detail::SetWideSimdEnabled(true);
  }
  Detail::SetSimdEnabled(simd);
}
