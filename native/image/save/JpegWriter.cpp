// JPEG through libjpeg-turbo: baseline or progressive, the library's default
// 4:2:0 YCbCr for colour, quality scaling of the standard tables. 8-bit
// colour rows go in as they are (libjpeg-turbo reads RGB, BGR and their
// four-byte forms itself); 16-bit rows are reduced to 8 bits first.
//
// libjpeg reports errors through error_exit, which must not return: it
// formats the message and jumps back to the setjmp in Compress, whose frame
// holds no object with a destructor.

#include "image/save/FormatWriters.h"
#include "image/save/RowReader.h"
#include "image/save/SampleLayoutInfo.h"

#include <Kestravon/Exception.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace Kestravon::Detail {
namespace {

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

struct Job {
  FILE* stream;
  RowReader* rows;
  uint32_t width;
  uint32_t height;
  int components;
  J_COLOR_SPACE colorSpace;
  int quality;
  bool progressive;
};

bool Compress(jpeg_compress_struct* cinfo, ErrorManager* errors, const Job& job) {
  if (setjmp(errors->jump) != 0) return false;
  jpeg_create_compress(cinfo);
  jpeg_stdio_dest(cinfo, job.stream);
  cinfo->image_width = job.width;
  cinfo->image_height = job.height;
  cinfo->input_components = job.components;
  cinfo->in_color_space = job.colorSpace;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, job.quality, TRUE);
  if (job.progressive) jpeg_simple_progression(cinfo);
  jpeg_start_compress(cinfo, TRUE);
  for (uint32_t y = 0; y < job.height; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(job.rows->Row(y));
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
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
  RowReader rows(view, target);
  const Job job{out.Stream(),
                &rows,
                view.width,
                view.height,
                static_cast<int>(InfoOf(target).channels),
                ColorSpaceOf(target),
                static_cast<int>(quality),
                progressive};

  jpeg_compress_struct cinfo{};
  ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.output_message = OutputMessage;
  const bool ok = Compress(&cinfo, &errors, job);
  jpeg_destroy_compress(&cinfo);
  if (!ok) out.Fail(KESTRAVON_ERR_IO, "Cannot write JPEG file", errors.message);
}

}  // namespace Kestravon::Detail
