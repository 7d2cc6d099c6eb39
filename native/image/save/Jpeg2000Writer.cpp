// JPEG 2000 through OpenJPEG: one tile, one quality layer, the JP2 file format
// or a bare codestream. The quality number is the target compression ratio
// (raw sample bits over coded bits): 1 codes losslessly with the reversible
// 5/3 wavelet; larger ratios use the irreversible 9/7 wavelet, which gives a
// better picture than 5/3 at the same size, with rate allocation to that
// ratio. Colour images use the component transform (RGB to YCbCr/RCT); alpha
// is marked as an opacity channel. The encoder runs on OpenJPEG's own worker
// threads (WriterThreads).

#include "image/save/FormatWriters.h"
#include "image/save/RowReader.h"
#include "image/save/SampleLayoutInfo.h"
#include "image/save/WriterThreads.h"

#include <Kestravon/Exception.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <openjpeg.h>

namespace Kestravon::Detail {
namespace {

constexpr OPJ_SIZE_T kStreamBuffer = 1 << 20;
constexpr int kMaxResolutions = 6;  // OpenJPEG's default decomposition depth plus one

FILE* StreamOf(void* user) { return static_cast<FILE*>(user); }

OPJ_SIZE_T WriteProc(void* buffer, OPJ_SIZE_T bytes, void* user) {
  const size_t written = std::fwrite(buffer, 1, bytes, StreamOf(user));
  return written == bytes ? bytes : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_OFF_T SkipProc(OPJ_OFF_T bytes, void* user) {
  return fseeko(StreamOf(user), static_cast<off_t>(bytes), SEEK_CUR) == 0 ? bytes : -1;
}

OPJ_BOOL SeekProc(OPJ_OFF_T offset, void* user) {
  return fseeko(StreamOf(user), static_cast<off_t>(offset), SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

void ErrorProc(const char* message, void* user) {
  auto* text = static_cast<std::string*>(user);
  if (text->empty()) {
    *text = message;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
  }
}

void QuietProc(const char*, void*) {}

struct ImageFree {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
struct CodecFree {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamFree {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};

// The largest number of resolution levels the image is big enough for: each
// level halves both sides, and the smallest must keep at least one pixel.
int ResolutionsFor(uint32_t width, uint32_t height) {
  int levels = kMaxResolutions;
  const uint32_t side = std::min(width, height);
  while (levels > 1 && (side >> (levels - 1)) == 0) --levels;
  return levels;
}

}  // namespace

Jpeg2000Coding Jpeg2000CodingFor(uint32_t quality) { return {quality, quality <= 1, true}; }

void WriteJpeg2000(OutputFile& out, const PixelView& view, const Jpeg2000Coding& coding, bool codestream) {
  const SampleLayoutInfo& info = InfoOf(view.layout);
  const SampleLayout target = MakeLayout(info.color, info.alpha, info.bytesPerSample == 2, false);
  const SampleLayoutInfo& targetInfo = InfoOf(target);
  const uint32_t components = targetInfo.channels;
  const uint32_t precision = 8 * targetInfo.bytesPerSample;

  opj_image_cmptparm_t parameters[4];
  std::memset(parameters, 0, sizeof parameters);
  for (uint32_t c = 0; c < components; ++c) {
    parameters[c].dx = 1;
    parameters[c].dy = 1;
    parameters[c].w = view.width;
    parameters[c].h = view.height;
    parameters[c].prec = precision;
    parameters[c].sgnd = 0;
  }
  std::unique_ptr<opj_image_t, ImageFree> image(
      opj_image_create(components, parameters, targetInfo.color ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
  if (!image) out.Fail(KESTRAVON_ERR_IM_MALLOC, "Cannot write JPEG 2000 file", "no memory for the image planes");
  image->x0 = 0;
  image->y0 = 0;
  image->x1 = view.width;
  image->y1 = view.height;
  if (targetInfo.alpha) image->comps[3].alpha = 1;

  RowReader rows(view, target);
  for (uint32_t y = 0; y < view.height; ++y) {
    const uint8_t* row = rows.Row(y);
    const uint64_t base = uint64_t{y} * view.width;
    for (uint32_t c = 0; c < components; ++c) {
      OPJ_INT32* plane = image->comps[c].data + base;
      if (precision == 8) {
        for (uint32_t x = 0; x < view.width; ++x) plane[x] = row[x * components + c];
      } else {
        for (uint32_t x = 0; x < view.width; ++x) {
          uint16_t v;
          std::memcpy(&v, row + 2 * (uint64_t{x} * components + c), 2);
          plane[x] = v;
        }
      }
    }
  }

  opj_cparameters_t encoder;
  opj_set_default_encoder_parameters(&encoder);
  encoder.tcp_numlayers = 1;
  encoder.cp_disto_alloc = 1;
  encoder.tcp_rates[0] = coding.compressionRatio <= 1 ? 0.0f : static_cast<float>(coding.compressionRatio);
  encoder.irreversible = coding.reversible ? 0 : 1;
  encoder.tcp_mct = components >= 3 && coding.componentTransform ? 1 : 0;
  encoder.numresolution = ResolutionsFor(view.width, view.height);

  std::string error;
  std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  if (!codec) out.Fail(KESTRAVON_ERR_IM_MALLOC, "Cannot write JPEG 2000 file", "no encoder");
  opj_set_error_handler(codec.get(), ErrorProc, &error);
  opj_set_warning_handler(codec.get(), QuietProc, nullptr);
  opj_set_info_handler(codec.get(), QuietProc, nullptr);
  if (!opj_setup_encoder(codec.get(), &encoder, image.get())) {
    out.Fail(KESTRAVON_ERR_IM_NOT_SUPPORTED, "Cannot write JPEG 2000 file", error);
  }
  if (WriterThreads() > 1 && opj_has_thread_support()) {
    opj_codec_set_threads(codec.get(), static_cast<int>(WriterThreads()));
  }

  std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(kStreamBuffer, OPJ_FALSE));
  if (!stream) out.Fail(KESTRAVON_ERR_IM_MALLOC, "Cannot write JPEG 2000 file", "no output stream");
  opj_stream_set_user_data(stream.get(), out.Stream(), nullptr);
  opj_stream_set_write_function(stream.get(), WriteProc);
  opj_stream_set_skip_function(stream.get(), SkipProc);
  opj_stream_set_seek_function(stream.get(), SeekProc);

  const bool ok = opj_start_compress(codec.get(), image.get(), stream.get()) && opj_encode(codec.get(), stream.get()) &&
                  opj_end_compress(codec.get(), stream.get());
  if (!ok) out.Fail(KESTRAVON_ERR_IO, "Cannot write JPEG 2000 file", error.empty() ? "the encoder failed" : error);
}

}  // namespace Kestravon::Detail
