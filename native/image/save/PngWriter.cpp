// PNG: libpng writes the file's structure; the image data is compressed one of
// two ways.
//
// Non-interlaced images (the usual case) are filtered here, row by row and in
// parallel stripes (PngFilter.h), and compressed by libdeflate, in parallel
// pieces joined into one zlib stream (ZlibStream.h); libdeflate is several
// times faster than zlib and at the levels below gives smaller files than
// zlib at the same level. libpng then writes the signature,
// the header, the compressed stream as IDAT chunks of 1 MiB and the end chunk.
// The zlib level maps to a libdeflate level through kLibdeflateLevels, chosen
// so that each gives a file no larger than zlib at that level (0 stays stored).
//
// Adam7-interlaced images, and images whose filtered rows would not fit in
// kMaxOneShotBytes of memory, are written by libpng itself with zlib at the
// level given, row by row, converting BGR order and 16-bit byte order on the
// way (png_set_bgr, png_set_swap).
//
// libpng reports errors through a function that must not return: it keeps the
// message and jumps back to the setjmp of the function that called libpng,
// whose frame holds no object with a destructor.

#include "image/save/FormatWriters.h"
#include "image/save/PngFilter.h"
#include "image/save/RowReader.h"
#include "image/save/SampleLayoutInfo.h"
#include "image/save/WriterThreads.h"
#include "image/save/ZlibStream.h"

#include <Kestravon/Exception.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

namespace Kestravon::Detail {
namespace {

// libdeflate level for each zlib level 0..9.
constexpr int kLibdeflateLevels[10] = {0, 1, 2, 3, 3, 3, 3, 5, 6, 9};
constexpr uint64_t kMaxOneShotBytes = 512ull << 20;
constexpr size_t kIdatChunkBytes = 1 << 20;
// Rows per filtering thread at least, so small images stay on one thread.
constexpr uint32_t kMinRowsPerThread = 64;

struct ErrorState {
  std::jmp_buf jump;
  char message[256];
};

void ErrorFn(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message != nullptr ? message : "libpng error");
  std::longjmp(state->jump, 1);
}

void WarningFn(png_structp, png_const_charp) {}

void WriteFn(png_structp png, png_bytep data, size_t size) {
  if (std::fwrite(data, 1, size, static_cast<FILE*>(png_get_io_ptr(png))) != size) png_error(png, "write failed");
}

void FlushFn(png_structp) {}

struct Header {
  uint32_t width;
  uint32_t height;
  int bitDepth;
  int colorType;
};

Header HeaderOf(const PixelView& view) {
  const SampleLayoutInfo& info = InfoOf(view.layout);
  const int colorType = !info.color ? PNG_COLOR_TYPE_GRAY : (info.alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB);
  return {view.width, view.height, static_cast<int>(8 * info.bytesPerSample), colorType};
}

bool WriteContainer(png_structp png, png_infop info, ErrorState* state, const Header& header, const uint8_t* idat,
                    size_t idatBytes) {
  if (setjmp(state->jump) != 0) return false;
  png_set_IHDR(png, info, header.width, header.height, header.bitDepth, header.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (size_t offset = 0; offset < idatBytes; offset += kIdatChunkBytes) {
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), idat + offset,
                    std::min(kIdatChunkBytes, idatBytes - offset));
  }
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  return true;
}

bool WriteThroughLibpng(png_structp png, png_infop info, ErrorState* state, const Header& header, const PixelView& view,
                        bool interlaced, int level) {
  if (setjmp(state->jump) != 0) return false;
  png_set_IHDR(png, info, header.width, header.height, header.bitDepth, header.colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  if (InfoOf(view.layout).bgr) png_set_bgr(png);
  if (header.bitDepth == 16) png_set_swap(png);  // samples are little-endian in memory, big-endian in the file
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < view.height; ++y) png_write_row(png, view.data + view.stride * y);
  }
  png_write_end(png, info);
  return true;
}

// Filters rows [begin, end) into `filtered`, each row as its filter byte and bytes.
void FilterRows(const PixelView& view, SampleLayout target, uint32_t begin, uint32_t end, uint8_t* filtered) {
  RowReader rows(view, target, true);
  const uint64_t rowBytes = rows.RowBytes();
  const uint32_t bpp = BytesPerPixel(target);
  std::vector<uint8_t> scratch(4 * rowBytes);
  std::vector<uint8_t> previous;
  const uint8_t* prev = nullptr;
  if (begin > 0) {
    prev = rows.Row(begin - 1);
    if (!rows.PointsIntoView()) {
      previous.assign(prev, prev + rowBytes);
      prev = previous.data();
    }
  }
  std::vector<uint8_t> current;
  for (uint32_t y = begin; y < end; ++y) {
    const uint8_t* row = rows.Row(y);
    FilterPngRow(row, prev, rowBytes, bpp, filtered + (rowBytes + 1) * y, scratch.data());
    if (rows.PointsIntoView()) {
      prev = row;
    } else {
      previous.assign(row, row + rowBytes);
      prev = previous.data();
    }
  }
}

struct WriteStructFree {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStructFree() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

}  // namespace

int PngDeflateLevel(uint32_t level) { return kLibdeflateLevels[level]; }

void WritePng(OutputFile& out, const PixelView& view, bool interlaced, uint32_t level) {
  const Header header = HeaderOf(view);
  const SampleLayoutInfo& info = InfoOf(view.layout);
  const SampleLayout target = MakeLayout(info.color, info.alpha, info.bytesPerSample == 2, false);
  const uint64_t rowBytes = uint64_t{view.width} * BytesPerPixel(target);
  const uint64_t filteredBytes = (rowBytes + 1) * view.height;
  const bool oneShot = !interlaced && filteredBytes <= kMaxOneShotBytes;

  std::vector<uint8_t> compressed;
  size_t compressedBytes = 0;
  if (oneShot) {
    std::vector<uint8_t> filtered(filteredBytes);
    const uint32_t parts = std::min(WriterThreads(), std::max(1u, view.height / kMinRowsPerThread));
    ParallelRanges(view.height, parts,
                   [&](uint32_t begin, uint32_t end) { FilterRows(view, target, begin, end, filtered.data()); });
    compressed = CompressZlibStream(filtered.data(), filtered.size(), kLibdeflateLevels[level], WriterThreads());
    compressedBytes = compressed.size();
  }

  ErrorState state{};
  WriteStructFree structs;
  structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, ErrorFn, WarningFn);
  if (structs.png != nullptr) structs.info = png_create_info_struct(structs.png);
  if (structs.png == nullptr || structs.info == nullptr) {
    out.Fail(KESTRAVON_ERR_IM_MALLOC, "Cannot write PNG file", "no memory for libpng");
  }
  png_set_write_fn(structs.png, out.Stream(), WriteFn, FlushFn);
  const bool ok =
      oneShot
          ? WriteContainer(structs.png, structs.info, &state, header, compressed.data(), compressedBytes)
          : WriteThroughLibpng(structs.png, structs.info, &state, header, view, interlaced, static_cast<int>(level));
  if (!ok) out.Fail(KESTRAVON_ERR_IO, "Cannot write PNG file", state.message);
}

}  // namespace Kestravon::Detail
