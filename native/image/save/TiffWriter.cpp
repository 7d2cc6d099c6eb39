// TIFF through libtiff: one image, chunky samples, strips of about 256 KiB
// (a multiple of 16 rows for JPEG, whose YCbCr subsampling works on 16-row
// blocks). Grey is MinIsBlack; colour is RGB, alpha an unassociated extra
// sample. LZW and both Deflate tags use the horizontal differencing
// predictor, which turns smooth image content into small differences.
// JPEG compression stores 8-bit samples: colour as YCbCr 4:2:0 converted by
// libtiff from RGB, colour with alpha as four RGBA components.
//
// Files whose samples exceed 4 GiB are written as BigTIFF. The file is
// written through client procedures over the output stream; errors are
// collected per file through the open options, never through libtiff's
// process-wide handlers.

#include "image/save/FormatWriters.h"
#include "image/save/RowReader.h"
#include "image/save/SampleLayoutInfo.h"

#include <Kestravon/Exception.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <tiffio.h>

namespace Kestravon::Detail {
namespace {

constexpr uint64_t kTargetStripBytes = 256 * 1024;
constexpr uint64_t kClassicTiffLimit = 0xF0000000ull;  // room for tags and strip tables below 4 GiB
constexpr int kJpegQuality = 75;

FILE* StreamOf(thandle_t handle) { return static_cast<FILE*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size) {
  return static_cast<tmsize_t>(std::fread(data, 1, static_cast<size_t>(size), StreamOf(handle)));
}

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
  return static_cast<tmsize_t>(std::fwrite(data, 1, static_cast<size_t>(size), StreamOf(handle)));
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  if (fseeko(StreamOf(handle), static_cast<off_t>(offset), whence) != 0) return static_cast<toff_t>(-1);
  return static_cast<toff_t>(ftello(StreamOf(handle)));
}

int CloseProc(thandle_t) { return 0; }  // the output file owns the stream

toff_t SizeProc(thandle_t handle) {
  FILE* stream = StreamOf(handle);
  const off_t here = ftello(stream);
  fseeko(stream, 0, SEEK_END);
  const off_t end = ftello(stream);
  fseeko(stream, here, SEEK_SET);
  return static_cast<toff_t>(end);
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorProc(TIFF*, void* userData, const char* module, const char* format, va_list args) {
  auto* message = static_cast<std::string*>(userData);
  if (message->empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    *message = std::string(module != nullptr ? module : "libtiff") + ": " + text;
  }
  return 1;  // handled: libtiff's process-wide handler stays silent
}

int WarningProc(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

uint16_t TagOf(TIFFCompressionMethod method) {
  switch (method) {
    case TIFFCompressionMethod::PACKBITS:
      return COMPRESSION_PACKBITS;
    case TIFFCompressionMethod::DEFLATE:
      return COMPRESSION_DEFLATE;
    case TIFFCompressionMethod::ADOBE_DEFLATE:
      return COMPRESSION_ADOBE_DEFLATE;
    case TIFFCompressionMethod::LZW:
      return COMPRESSION_LZW;
    case TIFFCompressionMethod::JPEG:
      return COMPRESSION_JPEG;
    default:
      return COMPRESSION_NONE;
  }
}

}  // namespace

void WriteTiff(OutputFile& out, const PixelView& view, TIFFCompressionMethod compression) {
  const SampleLayoutInfo& info = InfoOf(view.layout);
  const bool jpeg = compression == TIFFCompressionMethod::JPEG;
  const SampleLayout target = MakeLayout(info.color, info.alpha, info.bytesPerSample == 2 && !jpeg, false);
  const SampleLayoutInfo& targetInfo = InfoOf(target);
  const uint16_t tag = TagOf(compression);
  if (!TIFFIsCODECConfigured(tag)) {
    out.Fail(KESTRAVON_ERR_IM_NOT_SUPPORTED, "Cannot write TIFF file",
             "libtiff has no codec for compression tag " + std::to_string(tag));
  }

  RowReader rows(view, target);
  const uint64_t rowBytes = rows.RowBytes();
  const bool big = rowBytes * view.height > kClassicTiffLimit;
  uint32_t rowsPerStrip = static_cast<uint32_t>(std::clamp<uint64_t>(kTargetStripBytes / rowBytes, 1, view.height));
  if (jpeg) rowsPerStrip = (rowsPerStrip + 15) / 16 * 16;

  std::string error;
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), ErrorProc, &error);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), WarningProc, nullptr);
  std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("image", big ? "w8m" : "wm", out.Stream(), ReadProc,
                                                           WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                                           UnmapProc, options.get()));
  if (!tiff) out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error);
  TIFF* t = tiff.get();

  const uint16_t samples = static_cast<uint16_t>(targetInfo.channels);
  bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, view.width) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, view.height) &&
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(8 * targetInfo.bytesPerSample)) &&
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples) &&
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, static_cast<uint16_t>(PLANARCONFIG_CONTIG)) &&
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) && TIFFSetField(t, TIFFTAG_COMPRESSION, tag);
  uint16_t photometric = targetInfo.color ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  if (jpeg && targetInfo.color && !targetInfo.alpha) photometric = PHOTOMETRIC_YCBCR;
  ok = ok && TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  if (targetInfo.alpha) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    ok = ok && TIFFSetField(t, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), extra);
  }
  if (tag == COMPRESSION_LZW || tag == COMPRESSION_DEFLATE || tag == COMPRESSION_ADOBE_DEFLATE) {
    ok = ok && TIFFSetField(t, TIFFTAG_PREDICTOR, static_cast<uint16_t>(PREDICTOR_HORIZONTAL));
  }
  if (jpeg) {
    ok = ok && TIFFSetField(t, TIFFTAG_JPEGQUALITY, kJpegQuality);
    if (photometric == PHOTOMETRIC_YCBCR) ok = ok && TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (!ok) out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error.empty() ? "a tag was refused" : error);

  // libtiff may change the buffer it encodes (the predictor works in place), so
  // each strip is gathered into a buffer of our own.
  std::vector<uint8_t> strip(rowBytes * std::min(rowsPerStrip, view.height));
  for (uint32_t first = 0, index = 0; first < view.height; first += rowsPerStrip, ++index) {
    const uint32_t count = std::min(rowsPerStrip, view.height - first);
    for (uint32_t r = 0; r < count; ++r) std::memcpy(&strip[r * rowBytes], rows.Row(first + r), rowBytes);
    if (TIFFWriteEncodedStrip(t, index, strip.data(), static_cast<tmsize_t>(count * rowBytes)) < 0) {
      out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error.empty() ? "a strip was not written" : error);
    }
  }
  if (!TIFFWriteDirectory(t)) {
    out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error.empty() ? "the directory was not written" : error);
  }
  tiff.reset();
  if (!error.empty()) out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error);
}

}  // namespace Kestravon::Detail
