// JPEG through libjpeg-turbo: baseline or progressive, the library's default
// 4:2:0 YCbCr for colour, quality scaling of the standard tables. 8-bit
// colour rows go in as they are (libjpeg-turbo reads RGB, BGR and their
// four-byte forms itself); 16-bit rows are reduced to 8 bits first. With more
// than one writer thread, baseline images taller than one band are coded in
// parallel bands joined by restart markers (CodeBands). Progressive files are
// coded in one piece: their time goes to the entropy coding of the scans,
// which bands would not shorten.
//
// libjpeg reports errors through error_exit, which must not return: it
// formats the message and jumps back to the setjmp in Compress, whose frame
// holds no object with a destructor.

#include "image/save/FormatWriters.h"
#include "image/save/RowReader.h"
#include "image/save/SampleLayoutInfo.h"
#include "image/save/WriterThreads.h"

#include <Kestravon/Exception.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace Kestravon::Detail {
namespace {

constexpr uint32_t kBandRows = 128;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

// Warnings (corrupt input cannot happen while compressing) are not printed.
void OutputMessage(j_common_ptr) {}

// The scans of a progressive file: the DC coefficients of all components
// first, then the AC coefficients by spectral selection (luma 1-5, then each
// chroma 1-63, then luma 6-63), without successive approximation. That is
// half the passes of the library's default script (jpeg_simple_progression,
// 10 scans for colour), and on camera images gives files about as large or
// smaller.
constexpr jpeg_scan_info kColourScans[] = {
    {3, {0, 1, 2, 0}, 0, 0, 0, 0},  {1, {0, 0, 0, 0}, 1, 5, 0, 0},  {1, {1, 0, 0, 0}, 1, 63, 0, 0},
    {1, {2, 0, 0, 0}, 1, 63, 0, 0}, {1, {0, 0, 0, 0}, 6, 63, 0, 0},
};
constexpr jpeg_scan_info kGreyScans[] = {
    {1, {0, 0, 0, 0}, 0, 0, 0, 0}, {1, {0, 0, 0, 0}, 1, 5, 0, 0}, {1, {0, 0, 0, 0}, 6, 63, 0, 0}};

// After the colour space is set (jpeg_set_defaults or jpeg_copy_critical_parameters).
void SetProgressiveScans(jpeg_compress_struct* cinfo) {
  if (cinfo->num_components == 3) {
    cinfo->scan_info = kColourScans;
    cinfo->num_scans = static_cast<int>(std::size(kColourScans));
  } else {
    cinfo->scan_info = kGreyScans;
    cinfo->num_scans = static_cast<int>(std::size(kGreyScans));
  }
}

struct Job {
  FILE* stream;  // null: into memory
  unsigned char** memory;
  unsigned long* memoryBytes;
  RowReader* rows;
  uint32_t width;
  uint32_t firstRow;
  uint32_t height;
  int components;
  J_COLOR_SPACE colorSpace;
  int quality;
  bool progressive;
};

bool Compress(jpeg_compress_struct* cinfo, ErrorManager* errors, const Job& job) {
  if (setjmp(errors->jump) != 0) return false;
  jpeg_create_compress(cinfo);
  if (job.stream != nullptr) {
    jpeg_stdio_dest(cinfo, job.stream);
  } else {
    jpeg_mem_dest(cinfo, job.memory, job.memoryBytes);
  }
  cinfo->image_width = job.width;
  cinfo->image_height = job.height;
  cinfo->input_components = job.components;
  cinfo->in_color_space = job.colorSpace;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, job.quality, TRUE);
  if (job.progressive) SetProgressiveScans(cinfo);
  jpeg_start_compress(cinfo, TRUE);
  for (uint32_t y = 0; y < job.height; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(job.rows->Row(job.firstRow + y));
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

// Runs one compression with its own error manager; the message on failure.
std::string RunCompression(const Job& job) {
  jpeg_compress_struct cinfo{};
  ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.output_message = OutputMessage;
  const bool ok = Compress(&cinfo, &errors, job);
  jpeg_destroy_compress(&cinfo);
  return ok ? std::string() : std::string(errors.message[0] != 0 ? errors.message : "libjpeg failed");
}

struct MallocFree {
  void operator()(unsigned char* p) const { std::free(p); }
};

// Where the parts of one band's JPEG lie: its markers up to the start of
// scan, the start-of-scan segment, and the entropy-coded data before EOI.
struct BandParts {
  size_t frameHeader = 0;  // offset of the SOF0 segment
  size_t scanHeader = 0;   // offset of the SOS segment
  size_t data = 0;         // first byte after the SOS segment
  size_t dataEnd = 0;      // offset of EOI
};

bool FindParts(const std::vector<uint8_t>& jpeg, BandParts& parts) {
  size_t at = 2;  // after SOI
  bool frame = false;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t marker = jpeg[at + 1];
    const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (marker == 0xC0) {
      parts.frameHeader = at;
      frame = true;
    }
    if (marker == 0xDA) {
      parts.scanHeader = at;
      parts.data = at + 2 + length;
      parts.dataEnd = jpeg.size() - 2;
      return frame && parts.data <= parts.dataEnd && jpeg[parts.dataEnd] == 0xFF && jpeg[parts.dataEnd + 1] == 0xD9;
    }
    at += 2 + length;
  }
  return false;
}

// Rows per band in parallel baseline coding: 128, a whole number of MCU rows
// (16 rows for 4:2:0 colour, 8 for grey), fewer where a band of 128 rows
// would hold more than the 65535 MCUs a restart interval can count.
uint32_t BandRows(uint32_t width, bool color) {
  const uint32_t mcuSide = color ? 16 : 8;
  const uint32_t mcusPerRow = (width + mcuSide - 1) / mcuSide;
  const uint32_t mcuRows = std::max(1u, std::min(kBandRows / mcuSide, 65535u / mcusPerRow));
  return mcuRows * mcuSide;
}

// Baseline JPEG in parallel bands: each band of BandRows rows is coded as a
// JPEG of its own (same tables, its DC predictions starting from zero and its
// data ending on a byte boundary, as at a restart), and the bands' data are
// joined with restart markers RST0..RST7 in turn under one header that
// declares the whole height and a restart interval of one band's MCUs. The
// decoded pixels are those of the file coded in one piece.
std::vector<uint8_t> CodeBands(OutputFile& out, const PixelView& view, SampleLayout target, const Job& shape) {
  const uint32_t bandRows = BandRows(view.width, InfoOf(target).color);
  const uint32_t bands = (view.height + bandRows - 1) / bandRows;
  std::vector<std::vector<uint8_t>> coded(bands);
  ParallelRanges(bands, std::min(WriterThreads(), bands), [&](uint32_t begin, uint32_t end) {
    RowReader rows(view, target);
    for (uint32_t b = begin; b < end; ++b) {
      unsigned char* memory = nullptr;
      unsigned long memoryBytes = 0;
      Job job = shape;
      job.stream = nullptr;
      job.memory = &memory;
      job.memoryBytes = &memoryBytes;
      job.rows = &rows;
      job.firstRow = b * bandRows;
      job.height = std::min(bandRows, view.height - job.firstRow);
      const std::string error = RunCompression(job);
      std::unique_ptr<unsigned char, MallocFree> owned(memory);
      if (!error.empty()) out.Fail(KESTRAVON_ERR_IO, "Cannot write JPEG file", error);
      coded[b].assign(memory, memory + memoryBytes);
    }
  });

  std::vector<BandParts> parts(bands);
  for (uint32_t b = 0; b < bands; ++b) {
    if (!FindParts(coded[b], parts[b])) {
      out.Fail(KESTRAVON_ERR_IO, "Cannot write JPEG file", "a band's JPEG has no baseline frame and scan");
    }
  }
  const uint32_t mcuSide = InfoOf(target).color ? 16 : 8;
  const uint32_t interval = (view.width + mcuSide - 1) / mcuSide * (bandRows / mcuSide);
  std::vector<uint8_t> file(coded[0].begin(), coded[0].begin() + static_cast<ptrdiff_t>(parts[0].scanHeader));
  file[parts[0].frameHeader + 5] = static_cast<uint8_t>(view.height >> 8);  // SOF0: length, precision, height
  file[parts[0].frameHeader + 6] = static_cast<uint8_t>(view.height);
  const uint8_t restart[] = {
      0xFF, 0xDD, 0x00, 0x04, static_cast<uint8_t>(interval >> 8), static_cast<uint8_t>(interval)};
  file.insert(file.end(), restart, restart + sizeof restart);
  file.insert(file.end(), coded[0].begin() + static_cast<ptrdiff_t>(parts[0].scanHeader),
              coded[0].begin() + static_cast<ptrdiff_t>(parts[0].data));
  for (uint32_t b = 0; b < bands; ++b) {
    if (b > 0) {
      file.push_back(0xFF);
      file.push_back(static_cast<uint8_t>(0xD0 + (b - 1) % 8));
    }
    file.insert(file.end(), coded[b].begin() + static_cast<ptrdiff_t>(parts[b].data),
                coded[b].begin() + static_cast<ptrdiff_t>(parts[b].dataEnd));
    std::vector<uint8_t>().swap(coded[b]);
  }
  file.push_back(0xFF);
  file.push_back(0xD9);
  return file;
}

J_COLOR_SPACE ColorSpaceOf(SampleLayout layout) {
  switch (layout) {
    case SampleLayout::RGB8:
      return JCS_EXT_RGB;
    case SampleLayout::BGR8:
      return JCS_EXT_BGR;
    case SampleLayout::RGBa8:
      return JCS_EXT_RGBX;
    case SampleLayout::BGRa8:
      return JCS_EXT_BGRX;
    default:
      return JCS_GRAYSCALE;
  }
}

}  // namespace

void WriteJpeg(OutputFile& out, const PixelView& view, bool progressive, uint32_t quality) {
  if (view.width > JPEG_MAX_DIMENSION || view.height > JPEG_MAX_DIMENSION) {
    out.Fail(KESTRAVON_ERR_IM_NOT_SUPPORTED, "Cannot write JPEG file",
             "JPEG holds at most " + std::to_string(JPEG_MAX_DIMENSION) + " pixels per side");
  }
  const SampleLayoutInfo& info = InfoOf(view.layout);
  const SampleLayout target =
      !info.color ? SampleLayout::Mono8 : (info.bytesPerSample == 1 ? view.layout : SampleLayout::BGR8);
  const Job job{out.Stream(),
                nullptr,
                nullptr,
                nullptr,
                view.width,
                0,
                view.height,
                static_cast<int>(InfoOf(target).channels),
                ColorSpaceOf(target),
                static_cast<int>(quality),
                progressive};
  const uint32_t bandRows = BandRows(view.width, InfoOf(target).color);
  if (!progressive && WriterThreads() > 1 && view.height > bandRows) {
    const std::vector<uint8_t> file = CodeBands(out, view, target, job);
    out.Write(file.data(), file.size());
    return;
  }
  RowReader rows(view, target);
  Job whole = job;
  whole.rows = &rows;
  const std::string error = RunCompression(whole);
  if (!error.empty()) out.Fail(KESTRAVON_ERR_IO, "Cannot write JPEG file", error);
}

}  // namespace Kestravon::Detail
