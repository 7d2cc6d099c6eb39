/*
 * Decodes image files into a DecodedImage so that tests can compare samples whatever the file
 * format. The PNM and BMP readers parse the bytes themselves; the others go through libpng,
 * libjpeg, libtiff, OpenJPEG or OpenCV. Samples come out interleaved, one uint32_t each, rows from
 * the top, at index (y * width + x) * channels + c. BMP and OpenCV pixels are reordered from B, G,
 * R to R, G, B. A file that cannot be decoded is reported as a GoogleTest failure and yields a
 * default DecodedImage.
 */
#include "DecodedImage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace KestravonTest {
namespace {

// Builds the little-endian value byte by byte, so the host's byte order and alignment do not
// matter: bytes 36 01 (hex) give 0x0136 = 310.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | uint32_t{b[at + 1]} << 8; }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

// Walks forward through the header numbers and, for text files, the samples. After a number, at
// stands on the byte just behind its last digit, which is where ReadPnm starts from to find the
// binary samples.
struct PnmCursor {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  // The next decimal number, skipping white space and # comments.
  bool Number(uint32_t& value) {
    while (at < bytes.size()) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else if (std::isspace(bytes[at])) {
        ++at;
      } else {
        break;
      }
    }
    // At the end of the data or at a non-digit, value keeps what it had and the caller reports the
    // failure.
    if (at >= bytes.size() || !std::isdigit(bytes[at])) return false;
    value = 0;
    while (at < bytes.size() && std::isdigit(bytes[at])) value = value * 10 + (bytes[at++] - '0');
    return true;
  }
};

}  // namespace

// Binary mode keeps line-end bytes as they are in the file. A file that cannot be opened gives an
// empty vector, which the callers' length checks then catch.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DecodedImage ReadPnm(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  DecodedImage image;
  if (bytes.size() < 2 || bytes[0] != 'P') {
    ADD_FAILURE() << path << " is not a PNM file";
    return {};
  }
  image.magic = std::string(bytes.begin(), bytes.begin() + 2);
  // P2 and P3 store their samples as decimal text, and P3 and P6 have three channels per pixel.
  const bool ascii = image.magic == "P2" || image.magic == "P3";
  image.channels = (image.magic == "P3" || image.magic == "P6") ? 3 : 1;
  PnmCursor cursor{bytes, 2};
  uint32_t maxval = 0;
  if (!cursor.Number(image.width) || !cursor.Number(image.height) || !cursor.Number(maxval)) {
    ADD_FAILURE() << path << " has a bad PNM header";
    return {};
  }
  // PNM stores a sample in two bytes once maxval exceeds 255. A maxval of 1023 therefore gives 16
  // here: bits is the storage width, not the number of significant bits.
  image.bits = maxval > 255 ? 16 : 8;
  // Widening the first factor makes the whole product 64-bit.
  const uint64_t count = uint64_t{image.width} * image.height * image.channels;
  image.samples.resize(count);
  if (ascii) {
    for (uint64_t i = 0; i < count; ++i) {
      if (!cursor.Number(image.samples[i])) {
        ADD_FAILURE() << path << " ends early";
        return {};
      }
    }
    return image;
  }
  size_t at = cursor.at + 1;  // the single white-space byte after maxval
  const uint32_t bytesPerSample = image.bits / 8;
  // The size has to match exactly, so both a truncated file and trailing bytes fail. A 4 x 2 P6
  // image with 8 bits needs 4 * 2 * 3 = 24 bytes behind the header.
  if (bytes.size() != at + count * bytesPerSample) {
    ADD_FAILURE() << path << " has " << bytes.size() << " bytes, expected " << at + count * bytesPerSample;
    return {};
  }
  for (uint64_t i = 0; i < count; ++i, at += bytesPerSample) {
    // Two-byte PNM samples are big-endian: 01 02 gives 258.
    image.samples[i] = bytesPerSample == 2 ? (uint32_t{bytes[at]} << 8 | bytes[at + 1]) : bytes[at];
  }
  return image;
}

DecodedImage ReadBmp(const std::string& path) {
  const std::vector<uint8_t> b = ReadBytes(path);
  // 54 bytes are the 14-byte file header plus the smallest info header accepted here, 40 bytes.
  // The length stored at offset 2 must equal the real one, which catches a file cut short.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Le32(b, 2) != b.size()) {
    ADD_FAILURE() << path << " is not a complete BMP file";
    return {};
  }
  DecodedImage image;
  const uint32_t offset = Le32(b, 10);
  const uint32_t infoBytes = Le32(b, 14);
  image.width = Le32(b, 18);
  image.height = Le32(b, 22);
  image.bitsPerPixel = Le16(b, 28);
  const uint32_t compression = Le32(b, 30);
  image.bits = 8;
  std::vector<uint32_t> palette;
  if (image.bitsPerPixel == 8) {
    // A count of 0 stands for the full table of 256 entries.
    image.paletteEntries = Le32(b, 46) == 0 ? 256 : Le32(b, 46);
    // One coloured entry is enough to make the image three-channel, even if no pixel uses it.
    bool grey = true;
    for (uint32_t i = 0; i < image.paletteEntries; ++i) {
      // The palette follows the info header, four bytes per entry; with a 40-byte header, entry i
      // lies at 54 + 4 * i.
      const uint32_t entry = Le32(b, 14 + infoBytes + 4 * i);
      palette.push_back(entry);
      grey = grey && (entry & 0xFF) == ((entry >> 8) & 0xFF) && (entry & 0xFF) == ((entry >> 16) & 0xFF);
    }
    image.channels = grey ? 1 : 3;
  } else if (image.bitsPerPixel == 24 && compression == 0) {
    image.channels = 3;
  } else if (image.bitsPerPixel == 32 && compression == 3 && infoBytes >= 108 && Le32(b, 54) == 0x00FF0000 &&
             Le32(b, 58) == 0x0000FF00 && Le32(b, 62) == 0x000000FF && Le32(b, 66) == 0xFF000000) {
    // The masks checked above put alpha in the top byte, then red, green and blue. In the file the
    // bytes are thus B, G, R, A, which is what the pixel loop expects.
    image.channels = 4;
  } else {
    ADD_FAILURE() << path << ": unexpected BMP form, " << image.bitsPerPixel << " bits, compression " << compression;
    return {};
  }
  // BMP rows are padded to a multiple of four bytes: three pixels of 24 bits take 9 bytes and are
  // stored in 12.
  const uint64_t rowBytes = (uint64_t{image.width} * image.bitsPerPixel / 8 + 3) & ~uint64_t{3};
  if (b.size() != offset + rowBytes * image.height) {
    ADD_FAILURE() << path << " has the wrong size for its rows";
    return {};
  }
  image.samples.resize(uint64_t{image.width} * image.height * image.channels);
  for (uint32_t y = 0; y < image.height; ++y) {
    const size_t row = offset + rowBytes * (image.height - 1 - y);  // bottom up
    for (uint32_t x = 0; x < image.width; ++x) {
      uint32_t* out = &image.samples[(uint64_t{y} * image.width + x) * image.channels];
      if (image.bitsPerPixel == 8) {
        // at() throws when a pixel's index lies beyond a palette shorter than 256 entries.
        const uint32_t entry = palette.at(b[row + x]);
        if (image.channels == 1) {
          // The three colour bytes are equal in a grey palette, so the lowest one is enough.
          out[0] = entry & 0xFF;
        } else {
          out[0] = (entry >> 16) & 0xFF;
          out[1] = (entry >> 8) & 0xFF;
          out[2] = entry & 0xFF;
        }
      } else {
        const size_t p = row + x * (image.bitsPerPixel / 8);
        out[0] = b[p + 2];
        out[1] = b[p + 1];
        out[2] = b[p];
        if (image.channels == 4) out[3] = b[p + 3];
      }
    }
  }
  return image;
}

namespace {

struct PngReadState {
  std::jmp_buf jump;
};

// libpng does not allow its error handler to return, so this jumps back to the setjmp in
// DecodePng, which is still running at that point.
void PngError(png_structp png, png_const_charp message) {
  ADD_FAILURE() << "libpng: " << message;
  std::longjmp(static_cast<PngReadState*>(png_get_error_ptr(png))->jump, 1);
}

// Kept apart from ReadPng so that everything needing cleanup belongs to the caller. setjmp returns
// 0 on the first pass and non-zero when PngError jumps back; either way ReadPng goes on to free
// the PNG structures and close the file.
bool DecodePng(FILE* file, png_structp png, png_infop info, PngReadState* state, DecodedImage* image) {
  if (setjmp(state->jump) != 0) return false;
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  image->width = png_get_image_width(png, info);
  image->height = png_get_image_height(png, info);
  image->bits = png_get_bit_depth(png, info);
  image->channels = png_get_channels(png, info);
  image->interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  // The rows belong to the info structure, which ReadPng destroys, so the samples have to be
  // copied out here.
  png_bytepp rows = png_get_rows(png, info);
  image->samples.resize(uint64_t{image->width} * image->height * image->channels);
  const uint64_t perRow = uint64_t{image->width} * image->channels;
  for (uint32_t y = 0; y < image->height; ++y) {
    for (uint64_t i = 0; i < perRow; ++i) {
      // The identity transform leaves 16-bit samples in PNG's big-endian order, so the high byte
      // comes first.
      image->samples[y * perRow + i] =
          image->bits == 16 ? (uint32_t{rows[y][2 * i]} << 8 | rows[y][2 * i + 1]) : rows[y][i];
    }
  }
  return true;
}

}  // namespace

DecodedImage ReadPng(const std::string& path) {
  DecodedImage image;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return {};
  }
  PngReadState state;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool ok = DecodePng(file, png, info, &state, &image);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  // After an error the image may be partly filled, so a fresh one is returned instead.
  return ok ? image : DecodedImage{};
}

namespace {

// base must stay the first member: libjpeg hands back a pointer to it, and JpegError casts that to
// the whole structure to reach jump.
struct JpegReadErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. The message is formatted before
// the jump, while the decoder's state can still be read.
void JpegError(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  ADD_FAILURE() << "libjpeg: " << message;
  std::longjmp(reinterpret_cast<JpegReadErrors*>(cinfo->err)->jump, 1);
}

// The row buffer comes from the caller because longjmp does not run destructors; a vector local to
// this function could not be relied on to be released after an error.
bool DecodeJpeg(FILE* file, jpeg_decompress_struct* cinfo, JpegReadErrors* errors, DecodedImage* image,
                std::vector<uint8_t>* row) {
  if (setjmp(errors->jump) != 0) return false;
  jpeg_create_decompress(cinfo);
  jpeg_stdio_src(cinfo, file);
  jpeg_read_header(cinfo, TRUE);
  // This must stand between the two calls: jpeg_read_header fills in num_components and picks a
  // default colour space, and jpeg_start_decompress fixes the output form.
  cinfo->out_color_space = cinfo->num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(cinfo);
  image->width = cinfo->output_width;
  image->height = cinfo->output_height;
  image->channels = cinfo->output_components;
  image->bits = 8;
  image->progressive = cinfo->progressive_mode != 0;
  image->samples.resize(uint64_t{image->width} * image->height * image->channels);
  row->resize(uint64_t{image->width} * image->channels);
  while (cinfo->output_scanline < cinfo->output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const uint32_t y = cinfo->output_scanline;
    JSAMPROW rows[1] = {row->data()};
    jpeg_read_scanlines(cinfo, rows, 1);
    for (size_t i = 0; i < row->size(); ++i) image->samples[y * row->size() + i] = (*row)[i];
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

DecodedImage ReadJpeg(const std::string& path) {
  DecodedImage image;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return {};
  }
  // Zeroed so that jpeg_destroy_decompress finds no memory manager, and does nothing, if creation
  // itself failed.
  jpeg_decompress_struct cinfo{};
  JpegReadErrors errors{};
  // Has to be in place before jpeg_create_decompress, so that errors during creation are handled
  // too. jpeg_std_error fills in the whole handler table, so error_exit can be replaced only after
  // it.
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JpegError;
  std::vector<uint8_t> row;
  const bool ok = DecodeJpeg(file, &cinfo, &errors, &image, &row);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return ok ? image : DecodedImage{};
}

DecodedImage ReadTiff(const std::string& path) {
  DecodedImage image;
  // With TIFFClose as the deleter, the early returns below close the file as well.
  std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(path.c_str(), "r"), TIFFClose);
  if (!tiff) {
    ADD_FAILURE() << "libtiff cannot open " << path;
    return {};
  }
  TIFF* t = tiff.get();
  uint16_t bits = 0, samples = 0, compression = 0, photometric = 0, planar = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &image.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &image.height);
  // The Defaulted variant supplies the TIFF default when a tag is absent, for example one sample
  // per pixel.
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(t, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  // The copy loop below takes the samples of a pixel to lie side by side, which holds for this
  // layout only.
  EXPECT_EQ(PLANARCONFIG_CONTIG, planar);
  image.bits = bits;
  image.channels = samples;
  image.compressionTag = compression;
  image.photometric = photometric;
  if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR) {
    // Has to come before the strip size is asked for: it makes libtiff hand out full RGB rows
    // instead of possibly subsampled YCbCr, which also changes that size. image.photometric keeps
    // the value stored in the file.
    TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  const uint64_t rowBytes = uint64_t{image.width} * samples * bits / 8;
  std::vector<uint8_t> strip(TIFFStripSize(t));
  uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  image.samples.resize(uint64_t{image.width} * image.height * samples);
  const uint64_t perRow = uint64_t{image.width} * samples;
  for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
    if (TIFFReadEncodedStrip(t, s, strip.data(), static_cast<tmsize_t>(strip.size())) < 0) {
      ADD_FAILURE() << "libtiff cannot read strip " << s << " of " << path;
      return {};
    }
    // The last strip may hold fewer rows: with 10 rows and 4 per strip, strip 2 supplies rows 8
    // and 9. The height check also bounds the very large default used when the tag is absent.
    for (uint32_t r = 0; r < rowsPerStrip && s * rowsPerStrip + r < image.height; ++r) {
      const uint32_t y = s * rowsPerStrip + r;
      const uint8_t* row = strip.data() + r * rowBytes;
      for (uint64_t i = 0; i < perRow; ++i) {
        uint16_t v16 = row[i];
        if (bits == 16) std::memcpy(&v16, row + 2 * i, 2);  // libtiff hands out samples in the machine's order
        image.samples[y * perRow + i] = v16;
      }
    }
  }
  return image;
}

DecodedImage ReadJpeg2000(const std::string& path) {
  DecodedImage image;
  const std::vector<uint8_t> head = ReadBytes(path);
  // A bare codestream starts with FF 4F. Anything else is handed to the JP2 decoder, including an
  // empty or missing file, which then fails below.
  const bool codestream = head.size() > 2 && head[0] == 0xFF && head[1] == 0x4F;
  image.magic = codestream ? "J2K" : "JP2";
  opj_codec_t* codec = opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_setup_decoder(codec, &parameters);
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_TRUE);
  opj_image_t* decoded = nullptr;
  // The chain stops at the first step that fails. The header must be read before decoding because
  // that call creates the decoded image.
  const bool ok = stream != nullptr && opj_read_header(stream, codec, &decoded) && opj_decode(codec, stream, decoded) &&
                  opj_end_decompress(codec, stream);
  if (ok) {
    // Size and depth are taken from the first component and used for the others as well.
    image.width = decoded->comps[0].w;
    image.height = decoded->comps[0].h;
    image.channels = decoded->numcomps;
    image.bits = decoded->comps[0].prec;
    image.samples.resize(uint64_t{image.width} * image.height * image.channels);
    for (uint32_t c = 0; c < image.channels; ++c) {
      for (uint64_t i = 0; i < uint64_t{image.width} * image.height; ++i) {
        // OpenJPEG keeps a separate plane per component, and this interleaves them: with three
        // channels, component 1 of pixel 2 goes to index 2 * 3 + 1 = 7.
        image.samples[i * image.channels + c] = static_cast<uint32_t>(decoded->comps[c].data[i]);
      }
    }
  } else {
    ADD_FAILURE() << "OpenJPEG cannot decode " << path;
  }
  // Runs after success and failure alike, so image and stream may still be null here.
  if (decoded != nullptr) opj_image_destroy(decoded);
  if (stream != nullptr) opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  return ok ? image : DecodedImage{};
}

DecodedImage ReadWithOpenCV(const std::string& path) {
  // IMREAD_UNCHANGED keeps 16-bit depth and an alpha channel; the default mode would convert to
  // 8-bit, three-channel colour.
  const cv::Mat m = cv::imread(path, cv::IMREAD_UNCHANGED);
  DecodedImage image;
  if (m.empty()) {
    ADD_FAILURE() << "OpenCV cannot read " << path;
    return image;
  }
  image.width = static_cast<uint32_t>(m.cols);
  image.height = static_cast<uint32_t>(m.rows);
  image.channels = static_cast<uint32_t>(m.channels());
  image.bits = m.depth() == CV_16U ? 16 : 8;
  image.samples.resize(uint64_t{image.width} * image.height * image.channels);
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      for (uint32_t c = 0; c < image.channels; ++c) {
        // OpenCV keeps colour as B, G, R (, A).
        const uint32_t from = image.channels >= 3 && c < 3 ? 2 - c : c;
        // With four channels, c = 0, 1, 2, 3 reads from 2, 1, 0, 3, so alpha stays last. Pixels
        // with one or two channels are copied in their own order.
        const uint64_t at = (uint64_t{y} * image.width + x) * image.channels + c;
        image.samples[at] = image.bits == 16 ? m.ptr<uint16_t>(static_cast<int>(y))[x * image.channels + from]
                                             : m.ptr<uint8_t>(static_cast<int>(y))[x * image.channels + from];
      }
    }
  }
  return image;
}

}  // namespace KestravonTest
