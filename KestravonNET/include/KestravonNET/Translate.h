#pragma once
// Turns the option records and the image enumerations of the object layer
// into their native counterparts. For ManagedImage and for components built
// on the object layer (video writers, statistics tools); applications do not
// need it.

#include <Kestravon/ImageDefs.h>
#include <Kestravon/ImageFileOptions.h>
#include <KestravonNET/ImageEnums.h>
#include <KestravonNET/ImageFileOptions.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstring>
#include <memory>

namespace KestravonNET {

class KESTRAVONNET_API Translate final {
 public:
  Translate() = delete;

  // Each writes the option's fields at their places in the native record and
  // nothing else: the reserved area and the padding stay as the caller
  // prepared them. A null option fails with NullReferenceException before the
  // record is touched.
  static void ToNative(const std::shared_ptr<PngOption>& option, Kestravon::PNGOption& record);
  static void ToNative(const std::shared_ptr<PpmOption>& option, Kestravon::PPMOption& record);
  static void ToNative(const std::shared_ptr<PgmOption>& option, Kestravon::PGMOption& record);
  static void ToNative(const std::shared_ptr<TiffOption>& option, Kestravon::TIFFOption& record);
  static void ToNative(const std::shared_ptr<JpegOption>& option, Kestravon::JPEGOption& record);
  static void ToNative(const std::shared_ptr<Jpg2Option>& option, Kestravon::JPG2Option& record);
  static void ToNative(const std::shared_ptr<BmpOption>& option, Kestravon::BMPOption& record);
  static void ToNative(const std::shared_ptr<AviOption>& option, Kestravon::Video::AVIOption& record);
  static void ToNative(const std::shared_ptr<MJPGOption>& option, Kestravon::Video::MJPGOption& record);
  static void ToNative(const std::shared_ptr<H264Option>& option, Kestravon::Video::H264Option& record);

  // The record as the native library receives it from a save: every byte
  // zero (reserved area and padding alike, since the record is read as
  // bytes), then the option's fields, so it holds exactly the option's values.
  template <class Option, class Record>
  static void ToZeroedNative(const std::shared_ptr<Option>& option, Record& record) {
    RequireOption(option != nullptr);
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    ToNative(option, record);
  }

  // The same number.
  static Kestravon::StatisticsChannel translate(StatisticsChannel channel);
  static Kestravon::TIFFCompressionMethod translate(TiffOption::CompressionMethod method);
  static Kestravon::ImageFileFormat translate(ImageFileFormat format);

 private:
  static void RequireOption(bool present);
};

}  // namespace KestravonNET
