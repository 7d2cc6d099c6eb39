/*
 * Draws the virtual cameras' images in three stages, each feeding the next. BuildBase computes
 * 16-bit samples for the sensor area, BuildCanvas brightens them and packs them into the bytes of
 * the pixel format, and Render copies one window of that canvas per frame. Prepare runs the first
 * two stages as the settings require, so it has to come before Render or ImageSize. Motion comes
 * from a canvas that is larger than the image: each frame reads it at another offset. The lookups
 * by code, name and model serve the cameras' register checks as well.
 */
#include "producers/virtual/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kestravon::Virtual {

namespace {

// One bit per ModelKind, so Color is 1 << 1 = 2. ModelOffers tests the same bits.
constexpr uint32_t MONO = 1u << static_cast<uint32_t>(ModelKind::Mono);
constexpr uint32_t COLOR = 1u << static_cast<uint32_t>(ModelKind::Color);
constexpr uint32_t POLARIZED = 1u << static_cast<uint32_t>(ModelKind::Polarized);

// The transport code of every pixel format, from the library's one table.
namespace Code {
enum : uint32_t {
#define KESTRAVON_PIXEL_FORMAT(name, code, bpp, kind, arrangement, bits, packing, matrix) name = code,
#include <Kestravon/PixelFormats.def>
#undef KESTRAVON_PIXEL_FORMAT
};
}  // namespace Code

// The first entry has a second duty: Prepare falls back to it when a code is unknown, so the order
// in Formats.def matters.
constexpr PixelFormatInfo kFormats[] = {
#define VIRTUAL_FORMAT(name, bits, layout, packed, models) {#name, Code::name, bits, Layout::layout, packed, models},
#include "producers/virtual/Formats.def"
#undef VIRTUAL_FORMAT
};

// Code 0 has to stay free: SceneSettings starts with pixelFormat 0, which must match no entry.
constexpr bool EveryFormatHasACode() {
  for (const PixelFormatInfo& format : kFormats)
    if (format.code == 0) return false;
  return true;
}
static_assert(EveryFormatHasACode(), "a virtual pixel format has no code in Kestravon/PixelFormats.def");

constexpr uint32_t kTravel = 256;  // pixels a moving pattern travels before it repeats
// A multiple of 8 that divides kTravel. Every offset then starts on a whole byte in packed formats
// and on the same mosaic phase, and the motion repeats after 256 / 8 = 32 frames.
constexpr uint32_t kStep = 8;      // pixels it travels per frame
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Luma(const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }
// Scaling by 65535 keeps the ramps exact: 200 / 255 becomes 200 * 257 = 51400, whose top 8 bits
// are 200 again.
uint16_t To16(double v) { return static_cast<uint16_t>(std::lround(Clamp01(v) * 65535.0)); }

// The scene at a sensor position: rings about the centre over a diagonal
// gradient, tinted from warm on the left to cool on the right.
Rgb SceneAt(double sx, double sy, double width, double height) {
  const double nx = sx / width, ny = sy / height;
  const double r = std::hypot(sx - width / 2, sy - height / 2);
  const double ring = 0.5 + 0.5 * std::cos(r * 2 * kPi / 96.0);
  // Stays between 0.2 and 0.75, so even the largest tint factor, 1.25, gives at most 0.9375 and no
  // colour saturates before brightening.
  const double grey = 0.2 + 0.55 * (0.55 * ring + 0.45 * Clamp01(0.5 * (nx + ny)));
  return {Clamp01(grey * (0.75 + 0.5 * Clamp01(nx))), grey, Clamp01(grey * (1.25 - 0.5 * Clamp01(nx)))};
}

Rgb BarColour(uint32_t bar) {
  static const std::array<Rgb, 8> bars = {Rgb{1, 1, 1}, Rgb{1, 1, 0}, Rgb{0, 1, 1}, Rgb{0, 1, 0},
                                          Rgb{1, 0, 1}, Rgb{1, 0, 0}, Rgb{0, 0, 1}, Rgb{0, 0, 0}};
  return bars[std::min<uint32_t>(bar, 7)];
}

// The diagonal ramp depends on x + y only, so moving it along x is enough and MovesY leaves it
// out.
bool MovesX(Pattern p) {
  return p == Pattern::Off || p == Pattern::GreyHorizontalRampMoving || p == Pattern::GreyDiagonalRampMoving;
}
bool MovesY(Pattern p) { return p == Pattern::Off || p == Pattern::GreyVerticalRampMoving; }

// The colour component a mosaic pixel samples: 0 red, 1 green, 2 blue.
int BayerComponent(uint32_t j, uint32_t k) {
  if (k % 2 == 0) return j % 2 == 0 ? 0 : 1;
  return j % 2 == 0 ? 1 : 2;
}

// Polariser angle of a tile position: row 0 has 90 and 45 degrees, row 1 135 and 0.
double PolariserAngle(uint32_t j, uint32_t k) {
  static const double angles[2][2] = {{90, 45}, {135, 0}};
  return angles[k % 2][j % 2] * kPi / 180.0;
}

// Writes N-bit values of one row in a format's byte layout.
class RowWriter {
 public:
  // Keeps a reference to the format and a bare pointer, so both must outlive the writer. Each row
  // needs a new writer, because leftover bits are not flushed: the row's samples have to fill
  // whole bytes.
  RowWriter(const PixelFormatInfo& format, uint8_t* out) : format_(format), out_(out) {}
  void Put(uint16_t value16) {
    const uint32_t value = value16 >> (16 - format_.bits);
    if (format_.packed) {
      // Packed values are joined lowest bits first. The 12-bit values 0xABC and 0x123 come out as
      // the bytes BC, 3A, 12: the first leaves 0xA waiting, which becomes the low half of the
      // second byte.
      bits_ |= uint64_t{value} << filled_;
      filled_ += format_.bits;
      while (filled_ >= 8) {
        *out_++ = static_cast<uint8_t>(bits_);
        bits_ >>= 8;
        filled_ -= 8;
      }
    } else if (format_.bits == 8) {
      *out_++ = static_cast<uint8_t>(value);
    } else {
      *out_++ = static_cast<uint8_t>(value);
      *out_++ = static_cast<uint8_t>(value >> 8);
    }
  }

 private:
  const PixelFormatInfo& format_;
  uint8_t* out_;
  uint64_t bits_ = 0;
  uint32_t filled_ = 0;
};

// Images this large go straight to memory: the application reads them long
// after (if at all), and the cache would only have to make room for them.
constexpr uint64_t kStreamingBytes = 1 << 20;

// memcpy with stores that bypass the cache (a fence after the last is the
// caller's).
void CopyStreaming(uint8_t* dst, const uint8_t* src, size_t n) {
#if defined(__SSE2__)
  // The streaming stores need a destination on a 16-byte boundary, so single bytes go first until
  // it is reached. The source may lie anywhere, as it is read with unaligned loads.
  while (n > 0 && (reinterpret_cast<uintptr_t>(dst) & 15) != 0) {
    *dst++ = *src++;
    --n;
  }
  for (; n >= 64; n -= 64, dst += 64, src += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 48), d);
  }
  for (; n >= 16; n -= 16, dst += 16, src += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
#endif
  // Copies the last 0 to 15 bytes, or everything where SSE2 is absent.
  std::memcpy(dst, src, n);
}

}  // namespace

// The pointer leads into the static table, so callers may keep it and must not free it.
const PixelFormatInfo* FindPixelFormat(uint32_t code) {
  for (const PixelFormatInfo& format : kFormats)
    if (format.code == code) return &format;
  return nullptr;
}

const PixelFormatInfo* FindPixelFormat(const char* name) {
  for (const PixelFormatInfo& format : kFormats)
    if (std::strcmp(format.name, name) == 0) return &format;
  return nullptr;
}

bool ModelOffers(ModelKind model, const PixelFormatInfo& format) {
  return (format.models & (1u << static_cast<uint32_t>(model))) != 0;
}

uint64_t RowBytes(const PixelFormatInfo& format, uint64_t width) {
  const uint64_t components = format.layout == Layout::RGB || format.layout == Layout::BGR ? 3 : 1;
  // Unpacked formats above 8 bits take two bytes per sample. At 640 pixels a 12-bit packed row is
  // 640 * 12 / 8 = 960 bytes and an unpacked one 1280; an unpacked 8-bit RGB row is 1920.
  const uint64_t bits = format.packed ? format.bits : format.bits == 8 ? 8 : 16;
  return width * components * bits / 8;
}

Scene::BaseKey Scene::KeyOf(const SceneSettings& s, Layout layout) {
  // Filled by position, so the order must follow the fields of BaseKey. Exposure, gain, gamma,
  // black level and balance are left out because they act only in BuildCanvas.
  return {s.model, s.sensorWidth, s.sensorHeight, s.width,    s.height,   s.offsetX, s.offsetY, s.binH,
          s.binV,  s.decH,        s.decV,         s.reverseX, s.reverseY, layout,    s.pattern};
}

void Scene::Prepare(const SceneSettings& settings) {
  if (prepared_ && settings == settings_) return;
  const PixelFormatInfo* format = FindPixelFormat(settings.pixelFormat);
  if (!format) format = &kFormats[0];
  settings_ = settings;
  format_ = format;
  const BaseKey key = KeyOf(settings, format->layout);
  // The key holds the layout, not the pixel format. A change between two formats of one layout, or
  // of the exposure alone, reuses the costly base and only rebuilds the canvas.
  if (!baseReady_ || !(key == baseKey_)) BuildBase(key);
  BuildCanvas();
  prepared_ = true;
}

void Scene::BuildBase(const BaseKey& key) {
  baseKey_ = key;
  travelX_ = MovesX(key.pattern) ? kTravel : 0;
  travelY_ = MovesY(key.pattern) ? kTravel : 0;
  canvasWidth_ = key.width + travelX_;
  canvasHeight_ = key.height + travelY_;
  components_ = key.layout == Layout::RGB || key.layout == Layout::BGR ? 3 : 1;
  base_.assign(uint64_t{canvasWidth_} * canvasHeight_ * components_, 0);

  const double stepX = double(key.binH) * key.decH, stepY = double(key.binV) * key.decV;
  const uint32_t fullWidth = std::max<uint32_t>(1, static_cast<uint32_t>(key.sensorWidth / stepX));
  double sums[3] = {0, 0, 0};
  uint16_t* out = base_.data();
  for (uint32_t k = 0; k < canvasHeight_; ++k) {
    // Mirrors the whole canvas, travel margin included. With height 480 and a margin of 256,
    // canvas row 0 shows image row 735 and row 735 shows row 0; Render allows for this in its
    // offsets.
    const uint32_t row = key.reverseY ? key.height - 1 + travelY_ - k : k;
    const uint64_t y = uint64_t{key.offsetY} + row;
    for (uint32_t j = 0; j < canvasWidth_; ++j) {
      const uint32_t column = key.reverseX ? key.width - 1 + travelX_ - j : j;
      const uint64_t x = uint64_t{key.offsetX} + column;
      Rgb colour{0, 0, 0};
      double dolp = 0, aop = 0;
      switch (key.pattern) {
        case Pattern::Off: {
          // The centre of the sensor pixels that one image pixel covers: with a step of 2, x = 0
          // gives 0.5, midway between sensor columns 0 and 1.
          const double sx = x * stepX + (stepX - 1) / 2, sy = y * stepY + (stepY - 1) / 2;
          colour = SceneAt(sx, sy, key.sensorWidth, key.sensorHeight);
          if (key.model == ModelKind::Mono || key.model == ModelKind::Polarized)
            colour = {colour.g, colour.g, colour.g};
          if (key.model == ModelKind::Polarized) {
            // The travel margin can reach past the sensor's edge. There the angle wraps round to
            // 0, while the degree below is held at 1.
            aop = kPi * std::fmod(sx / key.sensorWidth, 1.0);
            dolp = Clamp01(sy / key.sensorHeight);
          }
          sums[0] += colour.r, sums[1] += colour.g, sums[2] += colour.b;
          break;
        }
        case Pattern::White:
          colour = {1, 1, 1};
          break;
        case Pattern::GreyHorizontalRamp:
        case Pattern::GreyHorizontalRampMoving:
          colour.r = colour.g = colour.b = (x % 256) / 255.0;
          break;
        case Pattern::GreyVerticalRamp:
        case Pattern::GreyVerticalRampMoving:
          colour.r = colour.g = colour.b = (y % 256) / 255.0;
          break;
        case Pattern::GreyDiagonalRampMoving:
          colour.r = colour.g = colour.b = ((x + y) % 256) / 255.0;
          break;
        case Pattern::ColorBar:
          // With a full width of 1280 each bar is 160 pixels: x = 159 gives bar 0 and x = 160 bar
          // 1. BarColour holds anything past the last bar at black.
          colour = BarColour(static_cast<uint32_t>(x * 8 / fullWidth));
          break;
        default:
          break;
      }
      switch (key.layout) {
        // Models other than Color take green alone. In the scene all three components are equal
        // there, but ColorBar shows its first four bars at full level and the last four at 0.
        case Layout::Mono:
          *out++ = To16(key.model == ModelKind::Color ? Luma(colour) : colour.g);
          break;
        case Layout::Bayer: {
          // Chosen by canvas position, not by the mirrored column and row, so a reversed image
          // keeps the mosaic its format promises.
          const int c = BayerComponent(j, k);
          *out++ = To16(c == 0 ? colour.r : c == 1 ? colour.g : colour.b);
          break;
        }
        case Layout::RGB:
          *out++ = To16(colour.r), *out++ = To16(colour.g), *out++ = To16(colour.b);
          break;
        case Layout::BGR:
          *out++ = To16(colour.b), *out++ = To16(colour.g), *out++ = To16(colour.r);
          break;
        case Layout::Polarized:
          // Test patterns are unpolarised and exact; the scene's light passes
          // each polariser by Malus's law.
          *out++ =
              To16(key.pattern == Pattern::Off ? colour.g * (1 + dolp * std::cos(2 * (PolariserAngle(j, k) - aop))) / 2
                                               : colour.g);
          break;
      }
    }
  }
  // The mean covers the travel margins too, so it does not change from frame to frame. Test
  // patterns leave the earlier means in place.
  const double count = double(canvasWidth_) * canvasHeight_;
  if (key.pattern == Pattern::Off && count > 0)
    for (int c = 0; c < 3; ++c) means_[c] = sums[c] / count;
  baseReady_ = true;
}

void Scene::BuildCanvas() {
  const SceneSettings& s = settings_;
  // The scene is brightened through one table per colour (3: neutral).
  std::vector<uint16_t> tables;
  const bool brighten = s.pattern == Pattern::Off;
  if (brighten) {
    tables.resize(4 * 65536);
    // Linear brightness relative to 10 ms and 0 dB: 20 ms with 20 dB gives 2 * 10 = 20. Binning
    // adds its factor only where it sums.
    const double factor =
        s.exposureUs / 10000.0 * std::pow(10.0, s.gainDb / 20.0) * (s.sumH ? s.binH : 1) * (s.sumV ? s.binV : 1);
    for (int t = 0; t < 4; ++t) {
      const double balance = t < 3 && s.model == ModelKind::Color ? s.balance[t] : 1.0;
      for (uint32_t v = 0; v < 65536; ++v) {
        // Clamped before gamma, so highlights saturate first. The black level is added after
        // gamma, and To16 clamps the sum again.
        double value = Clamp01(v / 65535.0 * factor * balance);
        if (s.gammaEnable) value = std::pow(value, s.gamma);
        tables[t * 65536 + v] = To16(value + s.blackLevel / 255.0);
      }
    }
  }
  canvasRowBytes_ = RowBytes(*format_, canvasWidth_);
  imageRowBytes_ = RowBytes(*format_, s.width);
  canvas_.assign(canvasRowBytes_ * canvasHeight_, 0);
  const uint16_t* in = base_.data();
  for (uint32_t k = 0; k < canvasHeight_; ++k) {
    RowWriter row(*format_, canvas_.data() + k * canvasRowBytes_);
    for (uint32_t j = 0; j < canvasWidth_; ++j) {
      for (uint32_t c = 0; c < components_; ++c) {
        uint16_t value = *in++;
        if (brighten) {
          // Must match the order in which BuildBase stored the samples. In BGR the first sample is
          // blue, so c = 0 picks table 2; Mono and Polarized layouts stay with the neutral table.
          int table = 3;
          if (format_->layout == Layout::Bayer) table = BayerComponent(j, k);
          if (format_->layout == Layout::RGB) table = static_cast<int>(c);
          if (format_->layout == Layout::BGR) table = 2 - static_cast<int>(c);
          value = tables[table * 65536 + value];
        }
        row.Put(value);
      }
    }
  }
}

void Scene::Render(uint64_t frameId, uint8_t* out) const {
  // Frame 5 gives 40 and frame 32 is back at 0.
  const uint32_t shift = static_cast<uint32_t>((frameId * kStep) % kTravel);
  // A mirrored canvas is read from its far end, so that a reversed image pans through the same
  // scene: frame 0 starts at 256, frame 1 at 248.
  const uint32_t ox = travelX_ ? (settings_.reverseX ? travelX_ - shift : shift) : 0;
  const uint32_t oy = travelY_ ? (settings_.reverseY ? travelY_ - shift : shift) : 0;
  const uint64_t skip = RowBytes(*format_, ox);
  const bool streaming = ImageSize() >= kStreamingBytes;
  for (uint32_t r = 0; r < settings_.height; ++r) {
    const uint8_t* row = canvas_.data() + (r + oy) * canvasRowBytes_ + skip;
    if (streaming)
      CopyStreaming(out + r * imageRowBytes_, row, imageRowBytes_);
    else
      std::memcpy(out + r * imageRowBytes_, row, imageRowBytes_);
  }
#if defined(__SSE2__)
  // Streaming stores may become visible late and out of order. The fence makes the image complete
  // before whatever the caller writes next to announce it.
  if (streaming) _mm_sfence();
#endif
}

}  // namespace Kestravon::Virtual
