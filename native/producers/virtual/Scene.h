#pragma once
// What the virtual cameras see: the scene (TestPattern Off) and the test
// patterns, rendered in every pixel format of Formats.def.
//
// Values. Every sample starts as a 16-bit value; an N-bit format keeps its
// top N bits. The ramps count pixels: GreyHorizontalRamp is (x mod 256) * 257
// at column x of the full image (OffsetX included, in binned pixels), so its
// Mono8 value is x mod 256; GreyVerticalRamp does the same with rows and
// GreyDiagonalRampMoving with x + y. Black is 0 and White 65535. ColorBar
// cuts the full width into white, yellow, cyan, green, magenta, red, blue and
// black. Test patterns are exact: exposure, gain and the rest leave them alone.
//
// The scene (TestPattern Off) is a pattern of rings and gradients at sensor
// resolution, brightened by ExposureTime (10 ms shows it as it is), Gain,
// summing binning, then Gamma and BlackLevel; colour cameras see it in
// colour with their BalanceRatio applied, polarisation cameras see light
// whose angle of polarisation runs with x and whose degree runs with y.
//
// Motion. The moving patterns travel 8 pixels a frame, repeating after 256:
// frame n of GreyHorizontalRampMoving shows at column x what the still ramp
// shows at column x + (8 n mod 256). The scene pans the same way along both
// axes. Still patterns do not move.
//
// Rendering copies rows out of a canvas prepared once per settings, so a
// frame costs what copying it costs.

#include <cstdint>
#include <vector>

namespace Kestravon::Virtual {

enum class ModelKind : uint32_t { Mono = 0, Color = 1, Polarized = 2 };

enum class Layout : uint8_t { Mono, Bayer, RGB, BGR, Polarized };

struct PixelFormatInfo {
  const char* name;
  uint32_t code;
  uint32_t bits;  // per component
  Layout layout;
  bool packed;
  uint32_t models;  // bit per ModelKind
};

// The format of a code or a name, or nullptr.
const PixelFormatInfo* FindPixelFormat(uint32_t code);
const PixelFormatInfo* FindPixelFormat(const char* name);
bool ModelOffers(ModelKind model, const PixelFormatInfo& format);
// Bytes of a row of width pixels (a multiple of 8).
uint64_t RowBytes(const PixelFormatInfo& format, uint64_t width);

enum class Pattern : uint32_t {
  Off,
  Black,
  White,
  GreyHorizontalRamp,
  GreyVerticalRamp,
  GreyHorizontalRampMoving,
  GreyVerticalRampMoving,
  GreyDiagonalRampMoving,
  ColorBar,
  Count
};

struct SceneSettings {
  ModelKind model = ModelKind::Mono;
  uint32_t sensorWidth = 0, sensorHeight = 0;
  uint32_t width = 0, height = 0, offsetX = 0, offsetY = 0;
  uint32_t binH = 1, binV = 1, decH = 1, decV = 1;
  bool sumH = false, sumV = false, reverseX = false, reverseY = false;
  uint32_t pixelFormat = 0;
  Pattern pattern = Pattern::Off;
  double exposureUs = 10000.0, gainDb = 0.0, blackLevel = 0.0, gamma = 1.0;
  bool gammaEnable = false;
  double balance[3] = {1.0, 1.0, 1.0};

  bool operator==(const SceneSettings&) const = default;
};

class Scene {
 public:
  // Makes the canvas for these settings; nothing to do when they did not change.
  void Prepare(const SceneSettings& settings);
  uint64_t ImageSize() const { return imageRowBytes_ * settings_.height; }
  // The image of frame frameId (ImageSize() bytes).
  void Render(uint64_t frameId, uint8_t* out) const;
  // Mean of each colour of the scene before brightening, 0 to 1 (for the
  // automatic exposure, gain and white balance).
  const double* SceneMeans() const { return means_; }

 private:
  struct BaseKey {
    ModelKind model;
    uint32_t sensorWidth, sensorHeight, width, height, offsetX, offsetY, binH, binV, decH, decV;
    bool reverseX, reverseY;
    Layout layout;
    Pattern pattern;
    bool operator==(const BaseKey&) const = default;
  };
  static BaseKey KeyOf(const SceneSettings& settings, Layout layout);
  void BuildBase(const BaseKey& key);
  void BuildCanvas();

  SceneSettings settings_;
  bool prepared_ = false;
  const PixelFormatInfo* format_ = nullptr;
  BaseKey baseKey_{};
  bool baseReady_ = false;
  uint32_t components_ = 1;  // samples per pixel
  uint32_t canvasWidth_ = 0, canvasHeight_ = 0, travelX_ = 0, travelY_ = 0;
  std::vector<uint16_t> base_;  // samples of the canvas before brightening
  std::vector<uint8_t> canvas_;
  uint64_t canvasRowBytes_ = 0, imageRowBytes_ = 0;
  double means_[3] = {0.5, 0.5, 0.5};
};

}  // namespace Kestravon::Virtual
