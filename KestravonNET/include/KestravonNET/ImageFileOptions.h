#pragma once
// The option records an application fills before ManagedImage::Save, one per
// file format, and the records of video writers that components built on the
// object layer use. Each starts at the native defaults; the setters store any
// value unchecked (only the native save operation can refuse one).

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>

namespace KestravonNET {

class KESTRAVONNET_API PngOption {
 public:
  bool interlaced() const { return interlaced_; }
  void interlaced(bool value) { interlaced_ = value; }
  uint32_t compressionLevel() const { return compressionLevel_; }
  void compressionLevel(uint32_t value) { compressionLevel_ = value; }

 private:
  bool interlaced_ = false;
  uint32_t compressionLevel_ = 6;
};

class KESTRAVONNET_API PpmOption {
 public:
  bool binaryFile() const { return binaryFile_; }
  void binaryFile(bool value) { binaryFile_ = value; }

 private:
  bool binaryFile_ = true;
};

class KESTRAVONNET_API PgmOption {
 public:
  bool binaryFile() const { return binaryFile_; }
  void binaryFile(bool value) { binaryFile_ = value; }

 private:
  bool binaryFile_ = true;
};

class KESTRAVONNET_API TiffOption {
 public:
  // There is no member 0.
  enum class CompressionMethod : int32_t {
#define KESTRAVON_TIFF_COMPRESSION(nativeName, objectName, number) objectName = number,
#include <Kestravon/ImageEnums.def>
  };

  CompressionMethod compression() const { return compression_; }
  void compression(CompressionMethod value) { compression_ = value; }

 private:
  CompressionMethod compression_ = CompressionMethod::Lzw;
};

class KESTRAVONNET_API JpegOption {
 public:
  bool progressive() const { return progressive_; }
  void progressive(bool value) { progressive_ = value; }
  uint32_t quality() const { return quality_; }
  void quality(uint32_t value) { quality_ = value; }

 private:
  bool progressive_ = false;
  uint32_t quality_ = 75;
};

class KESTRAVONNET_API Jpg2Option {
 public:
  uint32_t quality() const { return quality_; }
  void quality(uint32_t value) { quality_ = value; }

 private:
  uint32_t quality_ = 16;
};

class KESTRAVONNET_API BmpOption {
 public:
  bool indexedColor_8bit() const { return indexedColor_8bit_; }
  void indexedColor_8bit(bool value) { indexedColor_8bit_ = value; }

 private:
  bool indexedColor_8bit_ = false;
};

class KESTRAVONNET_API AviOption {
 public:
  float frameRate() const { return frameRate_; }
  void frameRate(float value) { frameRate_ = value; }

 private:
  float frameRate_ = 15.0f;
};

class KESTRAVONNET_API MJPGOption {
 public:
  float frameRate() const { return frameRate_; }
  void frameRate(float value) { frameRate_ = value; }
  int32_t quality() const { return quality_; }
  void quality(int32_t value) { quality_ = value; }

 private:
  float frameRate_ = 15.0f;
  int32_t quality_ = 75;
};

class KESTRAVONNET_API H264Option {
 public:
  float frameRate() const { return frameRate_; }
  void frameRate(float value) { frameRate_ = value; }
  int32_t width() const { return width_; }
  void width(int32_t value) { width_ = value; }
  int32_t height() const { return height_; }
  void height(int32_t value) { height_ = value; }
  int32_t bitrate() const { return bitrate_; }
  void bitrate(int32_t value) { bitrate_ = value; }

 private:
  float frameRate_ = 15.0f;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bitrate_ = 1000000;
};

}  // namespace KestravonNET
