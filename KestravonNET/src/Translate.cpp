#include <KestravonNET/Translate.h>

#include <KestravonNET/Runtime/Exceptions.h>

namespace KestravonNET {

void Translate::RequireOption(bool present) {
  if (!present) throw Runtime::NullReferenceException();
}

void Translate::ToNative(const std::shared_ptr<PngOption>& option, Kestravon::PNGOption& record) {
  RequireOption(option != nullptr);
  record.interlaced = option->interlaced();
  record.compressionLevel = option->compressionLevel();
}

void Translate::ToNative(const std::shared_ptr<PpmOption>& option, Kestravon::PPMOption& record) {
  RequireOption(option != nullptr);
  record.binaryFile = option->binaryFile();
}

void Translate::ToNative(const std::shared_ptr<PgmOption>& option, Kestravon::PGMOption& record) {
  RequireOption(option != nullptr);
  record.binaryFile = option->binaryFile();
}

void Translate::ToNative(const std::shared_ptr<TiffOption>& option, Kestravon::TIFFOption& record) {
  RequireOption(option != nullptr);
  record.compression = translate(option->compression());
}

void Translate::ToNative(const std::shared_ptr<JpegOption>& option, Kestravon::JPEGOption& record) {
  RequireOption(option != nullptr);
  record.progressive = option->progressive();
  record.quality = option->quality();
}

void Translate::ToNative(const std::shared_ptr<Jpg2Option>& option, Kestravon::JPG2Option& record) {
  RequireOption(option != nullptr);
  record.quality = option->quality();
}

void Translate::ToNative(const std::shared_ptr<BmpOption>& option, Kestravon::BMPOption& record) {
  RequireOption(option != nullptr);
  record.indexedColor_8bit = option->indexedColor_8bit();
}

void Translate::ToNative(const std::shared_ptr<AviOption>& option, Kestravon::Video::AVIOption& record) {
  RequireOption(option != nullptr);
  record.frameRate = option->frameRate();
}

void Translate::ToNative(const std::shared_ptr<MJPGOption>& option, Kestravon::Video::MJPGOption& record) {
  RequireOption(option != nullptr);
  record.frameRate = option->frameRate();
  record.quality = option->quality();
}

void Translate::ToNative(const std::shared_ptr<H264Option>& option, Kestravon::Video::H264Option& record) {
  RequireOption(option != nullptr);
  record.frameRate = option->frameRate();
  record.width = option->width();
  record.height = option->height();
  record.bitrate = option->bitrate();
}

Kestravon::StatisticsChannel Translate::translate(StatisticsChannel channel) {
  return static_cast<Kestravon::StatisticsChannel>(channel);
}

Kestravon::TIFFCompressionMethod Translate::translate(TiffOption::CompressionMethod method) {
  return static_cast<Kestravon::TIFFCompressionMethod>(method);
}

Kestravon::ImageFileFormat Translate::translate(ImageFileFormat format) {
  return static_cast<Kestravon::ImageFileFormat>(format);
}

}  // namespace KestravonNET
