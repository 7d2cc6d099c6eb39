// TIFF through libtiff: one image, chunky samples, strips of about 256 KiB
// (8 KiB for Deflate; a multiple of 16 rows for JPEG, whose YCbCr subsampling
// works on 16-row blocks). Grey is MinIsBlack; colour is RGB, alpha an unassociated extra
// sample. LZW and both Deflate tags use the horizontal differencing
// predictor, which turns smooth image content into small differences.
// JPEG compression stores 8-bit samples: colour as YCbCr 4:2:0 converted by
// libtiff from RGB, colour with alpha as four RGBA components.
//
// With more than one writer thread, LZW, Deflate and PackBits strips are
// compressed in parallel bands, each band by libtiff's codec in a TIFF of its
// own in memory; the coded strips are then written in order as raw strips, so
// the file is the one a single thread writes.
//
// Files whose samples exceed 4 GiB are written as BigTIFF. The file is
// written through client procedures over the output stream; errors are
// collected per file through the open options, never through libtiff's
// process-wide handlers.

#include "image/save/FormatWriters.h"
#include "image/save/RowReader.h"
#include "image/save/SampleLayoutInfo.h"
#include "image/save/WriterThreads.h"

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
// Deflate strips are small: libtiff compresses each in one call of libdeflate,
// which is faster while its window and hash tables stay in the cache, and the
// files come out no larger.
constexpr uint64_t kDeflateStripBytes = 8 * 1024;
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

// The tags of one image (or of one band of strips of it when `height` is the band's height).
struct TiffLayout {
  uint32_t width;
  uint32_t rowsPerStrip;
  uint16_t samples;
  uint16_t bitsPerSample;
  uint16_t photometric;
  uint16_t compression;
  bool alpha;
};

bool SetTags(TIFF* t, const TiffLayout& layout, uint32_t height) {
  bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, layout.width) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, height) &&
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample) &&
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, layout.samples) &&
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, static_cast<uint16_t>(PLANARCONFIG_CONTIG)) &&
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip) &&
            TIFFSetField(t, TIFFTAG_COMPRESSION, layout.compression) &&
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, layout.photometric);
  if (layout.alpha) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    ok = ok && TIFFSetField(t, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), extra);
  }
  const uint16_t c = layout.compression;
  if ((c == COMPRESSION_LZW || c == COMPRESSION_DEFLATE || c == COMPRESSION_ADOBE_DEFLATE)) {
    ok = ok && TIFFSetField(t, TIFFTAG_PREDICTOR, static_cast<uint16_t>(PREDICTOR_HORIZONTAL));
  }
  if (c == COMPRESSION_JPEG) {
    ok = ok && TIFFSetField(t, TIFFTAG_JPEGQUALITY, kJpegQuality);
    if (layout.photometric == PHOTOMETRIC_YCBCR) ok = ok && TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  return ok;
}

std::unique_ptr<TIFF, TiffCloser> Open(const char* mode, thandle_t handle, TIFFReadWriteProc read,
                                       TIFFReadWriteProc write, TIFFSeekProc seek, TIFFSizeProc size,
                                       std::string* error) {
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), ErrorProc, error);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), WarningProc, nullptr);
  return std::unique_ptr<TIFF, TiffCloser>(
      TIFFClientOpenExt("image", mode, handle, read, write, seek, CloseProc, size, MapProc, UnmapProc, options.get()));
}

// A file in memory, for the bands that are compressed in parallel.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  uint64_t position = 0;
};

MemoryFile* MemoryOf(thandle_t handle) { return static_cast<MemoryFile*>(handle); }

tmsize_t MemoryRead(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile* file = MemoryOf(handle);
  const uint64_t available = file->position < file->bytes.size() ? file->bytes.size() - file->position : 0;
  const uint64_t n = std::min<uint64_t>(available, static_cast<uint64_t>(size));
  std::memcpy(data, file->bytes.data() + file->position, n);
  file->position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t MemoryWrite(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile* file = MemoryOf(handle);
  const uint64_t end = file->position + static_cast<uint64_t>(size);
  if (end > file->bytes.size()) file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->position, data, static_cast<size_t>(size));
  file->position = end;
  return size;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
  MemoryFile* file = MemoryOf(handle);
  const uint64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? file->position : file->bytes.size());
  file->position = base + offset;  // a negative offset arrives as its two's complement and wraps back
  return file->position;
}

toff_t MemorySize(thandle_t handle) { return MemoryOf(handle)->bytes.size(); }

// Gathers rows [first, first + count) into `strip` and hands them to the codec as strip `index` of `t`.
void EncodeStrip(OutputFile& out, TIFF* t, uint32_t index, RowReader& rows, uint32_t first, uint32_t count,
                 std::vector<uint8_t>& strip, const std::string& error) {
  // libtiff may change the buffer it encodes (the predictor works in place), so
  // each strip is gathered into a buffer of our own.
  const uint64_t rowBytes = rows.RowBytes();
  for (uint32_t r = 0; r < count; ++r) rows.RowInto(first + r, &strip[r * rowBytes]);
  if (TIFFWriteEncodedStrip(t, index, strip.data(), static_cast<tmsize_t>(count * rowBytes)) < 0) {
    out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error.empty() ? "a strip was not written" : error);
  }
}

// Compresses strips [begin, end) with libtiff's codec in a TIFF of their own in
// memory, and takes each strip's coded bytes out of it. Strips are coded
// independently of each other, so the bytes are what the file itself would
// hold for them.
void EncodeBand(OutputFile& out, const PixelView& view, SampleLayout target, const TiffLayout& layout, bool big,
                uint32_t begin, uint32_t end, std::vector<std::vector<uint8_t>>& coded) {
  const uint32_t firstRow = begin * layout.rowsPerStrip;
  const uint32_t rowsInBand = std::min(end * layout.rowsPerStrip, view.height) - firstRow;
  MemoryFile memory;
  std::string error;
  std::unique_ptr<TIFF, TiffCloser> tiff =
      Open(big ? "w8m" : "wm", &memory, MemoryRead, MemoryWrite, MemorySeek, MemorySize, &error);
  if (!tiff || !SetTags(tiff.get(), layout, rowsInBand)) {
    out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error.empty() ? "a tag was refused" : error);
  }
  RowReader rows(view, target);
  std::vector<uint8_t> strip(rows.RowBytes() * std::min(layout.rowsPerStrip, rowsInBand));
  for (uint32_t s = begin; s < end; ++s) {
    const uint32_t first = s * layout.rowsPerStrip;
    const uint32_t count = std::min(layout.rowsPerStrip, view.height - first);
    EncodeStrip(out, tiff.get(), s - begin, rows, first, count, strip, error);
  }
  uint64_t* offsets = nullptr;
  uint64_t* sizes = nullptr;
  if (!TIFFGetField(tiff.get(), TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &sizes) || offsets == nullptr || sizes == nullptr) {
    out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", "the coded strips were not found");
  }
  for (uint32_t s = begin; s < end; ++s) {
    const uint64_t offset = offsets[s - begin];
    const uint64_t size = sizes[s - begin];
    if (offset > memory.bytes.size() || size > memory.bytes.size() - offset) {
      out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", "a coded strip lies outside its buffer");
    }
    coded[s].assign(memory.bytes.begin() + static_cast<ptrdiff_t>(offset),
                    memory.bytes.begin() + static_cast<ptrdiff_t>(offset + size));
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

  const uint64_t rowBytes = uint64_t{view.width} * BytesPerPixel(target);
  const bool big = rowBytes * view.height > kClassicTiffLimit;
  const bool deflate = tag == COMPRESSION_DEFLATE || tag == COMPRESSION_ADOBE_DEFLATE;
  const uint64_t targetStripBytes = deflate ? kDeflateStripBytes : kTargetStripBytes;
  uint32_t rowsPerStrip = static_cast<uint32_t>(std::clamp<uint64_t>(targetStripBytes / rowBytes, 1, view.height));
  if (jpeg) rowsPerStrip = (rowsPerStrip + 15) / 16 * 16;
  TiffLayout layout{view.width,
                    rowsPerStrip,
                    static_cast<uint16_t>(targetInfo.channels),
                    static_cast<uint16_t>(8 * targetInfo.bytesPerSample),
                    static_cast<uint16_t>(targetInfo.color ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK),
                    tag,
                    targetInfo.alpha};
  if (jpeg && targetInfo.color && !targetInfo.alpha) layout.photometric = PHOTOMETRIC_YCBCR;

  std::string error;
  std::unique_ptr<TIFF, TiffCloser> tiff =
      Open(big ? "w8m" : "wm", out.Stream(), ReadProc, WriteProc, SeekProc, SizeProc, &error);
  if (!tiff) out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error);
  TIFF* t = tiff.get();
  if (!SetTags(t, layout, view.height)) {
    out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error.empty() ? "a tag was refused" : error);
  }

  // Strips that a codec compresses are coded in parallel bands when there are
  // threads for it; JPEG keeps one stream of tables for the whole file and is
  // coded in order, as is an uncompressed file, which is only copied.
  const uint32_t strips = (view.height + rowsPerStrip - 1) / rowsPerStrip;
  const uint32_t bands = std::min(WriterThreads(), strips);
  if (bands > 1 && !jpeg && tag != COMPRESSION_NONE) {
    std::vector<std::vector<uint8_t>> coded(strips);
    ParallelRanges(strips, bands, [&](uint32_t begin, uint32_t end) {
      EncodeBand(out, view, target, layout, big, begin, end, coded);
    });
    for (uint32_t s = 0; s < strips; ++s) {
      if (TIFFWriteRawStrip(t, s, coded[s].data(), static_cast<tmsize_t>(coded[s].size())) < 0) {
        out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error.empty() ? "a strip was not written" : error);
      }
    }
  } else {
    RowReader rows(view, target);
    std::vector<uint8_t> strip(rowBytes * std::min(rowsPerStrip, view.height));
    for (uint32_t s = 0; s < strips; ++s) {
      const uint32_t first = s * rowsPerStrip;
      const uint32_t count = std::min(rowsPerStrip, view.height - first);
      if (tag != COMPRESSION_NONE) {
        EncodeStrip(out, t, s, rows, first, count, strip, error);
        continue;
      }
      // Uncompressed strips are the samples themselves (in the machine's byte
      // order, which the file declares): written as raw strips, without a copy
      // through the codec's buffer.
      for (uint32_t r = 0; r < count; ++r) rows.RowInto(first + r, &strip[r * rowBytes]);
      if (TIFFWriteRawStrip(t, s, strip.data(), static_cast<tmsize_t>(count * rowBytes)) < 0) {
        out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error.empty() ? "a strip was not written" : error);
      }
    }
  }
  if (!TIFFWriteDirectory(t)) {
    out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error.empty() ? "the directory was not written" : error);
  }
  tiff.reset();
  if (!error.empty()) out.Fail(KESTRAVON_ERR_IO, "Cannot write TIFF file", error);
}

}  // namespace Kestravon::Detail
