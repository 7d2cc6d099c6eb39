/*
 * Converts an image to another pixel format, row by row, with the rows cut into bands that worker
 * threads share. ConvertImage checks the request, prepares the destination and its metadata, then
 * picks a route: demosaicing, a fast path for packed 12-bit grey to Mono16 or 8-bit 4:2:2 YUV to
 * BGR8, or the general decode-then-encode loop. The routes run through ForBands, so each piece of
 * work must write only its own destination rows and keep its own scratch buffers. gThreads, the
 * thread limit, is shared by the whole process.
 */
#include "image/convert/ImageConverter.h"

#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>

#include "image/convert/BayerDemosaic.h"
#include "image/convert/RowDecoder.h"
#include "image/convert/RowEncoder.h"
#include "image/convert/SimdKernels.h"
#include "image/convert/SourceRows.h"
#include "image/convert/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace Kestravon::Detail {

namespace {

// The conversion table: source kinds (rows), each converting to every
// destination of kDestinations.
constexpr FormatKind kSourceKinds[] = {FormatKind::Mono, FormatKind::Bayer,     FormatKind::Color, FormatKind::Planar,
                                       FormatKind::Yuv,  FormatKind::Polarized, FormatKind::Raw};
// InTable only looks a destination up here and does not ask for an encoder, so an entry is a
// promise that MakeRowEncoder can handle the format.
constexpr PixelFormatEnums kDestinations[] = {
    PixelFormatEnums::Mono8,  PixelFormatEnums::Mono16, PixelFormatEnums::RGB8,  PixelFormatEnums::BGR8,
    PixelFormatEnums::RGBa8,  PixelFormatEnums::BGRa8,  PixelFormatEnums::RGB16, PixelFormatEnums::BGR16,
    PixelFormatEnums::RGBa16, PixelFormatEnums::BGRa16};

std::atomic<unsigned> gThreads{1};

[[noreturn]] void Unsupported(const PixelFormatInfo& from, PixelFormatEnums to) {
  const PixelFormatInfo* toInfo = FindPixelFormat(to);
  KESTRAVON_THROW(
      KESTRAVON_ERR_IM_NOT_SUPPORTED,
      (std::string("Conversion from ") + from.name + " to " +
       (toInfo ? toInfo->name : ("pixel format number " + std::to_string(static_cast<int32_t>(to))).c_str()) +
       " is not supported")
          .c_str());
}

// Rows [0, rows) of the image, split into bands run on the library's worker
// pool with the caller's thread (at most the conversion threads at once); the
// first failure is rethrown on the caller's thread.
template <class Work>
void ForBands(int64_t rows, int64_t minRowsPerBand, const Work& work) {
  // With 1000 rows, at least 64 a band and 4 threads, most is 15, bands is min(16, 15) = 15 and
  // per is 67, so the last band is rows 938 to 999. Under 128 rows, most is 1 and the pool is not
  // used.
  const int64_t most = std::max<int64_t>(1, rows / minRowsPerBand);
  const unsigned threads = std::min<unsigned>(gThreads.load(std::memory_order_relaxed), static_cast<unsigned>(most));
  if (threads <= 1) {
    work(0, rows);
    return;
  }
  // Four bands a thread, taken as threads come free: one held up (a busy
  // machine) holds back a quarter of its share, not all of it.
  const auto bands = static_cast<unsigned>(std::min<int64_t>(int64_t{threads} * 4, most));
  const int64_t per = (rows + bands - 1) / bands;
  RunParts(
      bands,
      [&](unsigned i) {
        // Rounding per up can use up the rows before the last band: 6401 rows in 100 bands give 65
        // each, so band 99 would start at 6435. Both ends are cut to rows, and the empty band is
        // skipped.
        const int64_t begin = std::min<int64_t>(rows, per * i), end = std::min<int64_t>(rows, begin + per);
        if (begin < end) work(begin, end);
      },
      threads);
}

// T must match the decoder's depth, uint8_t for 8 bits and uint16_t otherwise, since it chooses
// which decode and encode pair runs. The plane buffer is made once per band and overwritten by
// each row.
template <class T>
void ConvertRows(const ImageState& src, const RowDecoder& dec, const RowEncoder& enc, uint8_t* dst, uint64_t dstStride,
                 int64_t begin, int64_t end) {
  const auto width = static_cast<uint32_t>(src.width);
  std::vector<T> buffer(size_t{4} * width);
  const Planes<T> planes{buffer.data(), buffer.data() + width, buffer.data() + 2 * size_t{width},
                         buffer.data() + 3 * size_t{width}};
  const ConstPlanes<T> in{planes[0], planes[1], planes[2], planes[3]};
  SourceRows rows(src);
  for (int64_t y = begin; y < end; ++y) {
    const uint8_t* s[4];
    rows.At(static_cast<uint64_t>(y), s);
    uint8_t* d = dst + y * dstStride;
    if constexpr (sizeof(T) == 1) {
      dec.decode8(s, width, planes, *src.info);
      enc.encode8(in, dec.channels, dec.depth, width, d);
    } else {
      dec.decode16(s, width, planes, *src.info);
      enc.encode16(in, dec.channels, dec.depth, width, d);
    }
  }
}

// Mono12p to Mono16: unpacked straight into the destination row.
void Mono12pToMono16(const ImageState& src, uint8_t* dst, uint64_t dstStride, int64_t begin, int64_t end) {
  const auto width = static_cast<uint32_t>(src.width);
  SourceRows rows(src);
  for (int64_t y = begin; y < end; ++y) {
    const uint8_t* s = rows.Row(static_cast<uint64_t>(y));
    auto* d = reinterpret_cast<uint16_t*>(dst + y * dstStride);
    // The kernel returns how many pixels it did. Two pixels take three bytes, so x / 2 * 3 finds
    // the next byte only when that count is even.
    uint32_t x = SimdUnpack12p(s, width, d);
    s += x / 2 * 3;
    for (; x + 2 <= width; x += 2, s += 3) {
      // Byte 1 is shared: its low half tops the first pixel and its high half starts the second.
      // Bytes BC FA DE give ABC and DEF, stored as ABC0 and DEF0 because the shift by 4 moves 12
      // bits to the top of 16.
      d[x] = static_cast<uint16_t>((s[0] | ((s[1] & 0x0F) << 8)) << 4);
      d[x + 1] = static_cast<uint16_t>(((s[1] >> 4) | (s[2] << 4)) << 4);
    }
    if (x < width) d[x] = static_cast<uint16_t>((s[0] | ((s[1] & 0x0F) << 8)) << 4);
  }
}

// 8-bit 4:2:2 limited-range YUV (as video YUV is) to BGR8.
void Yuv422ToBgr8(const ImageState& src, const RowDecoder& dec, const RowEncoder& enc, uint8_t* dst, uint64_t dstStride,
                  int64_t begin, int64_t end) {
  const auto width = static_cast<uint32_t>(src.width);
  const bool uyvy = src.info->arrangement == Arrangement::UYVY;
  std::vector<uint8_t> buffer(size_t{4} * width);
  const Planes<uint8_t> planes{buffer.data(), buffer.data() + width, buffer.data() + 2 * size_t{width},
                               buffer.data() + 3 * size_t{width}};
  for (int64_t y = begin; y < end; ++y) {
    const uint8_t* s = src.data + y * src.geometry.stride;
    uint8_t* d = dst + y * dstStride;
    const uint32_t done = SimdYuv422ToBgr(s, width, uyvy, d);
    if (done == width) continue;
    // The rest of the row by the generic decoder, from the first pixel pair not done.
    const uint8_t* rest = s + 2 * size_t{done};
    // The decoder fills the planes from index 0 again, so only the source and destination pointers
    // move on, by two and three bytes a pixel. The count done must be even, or decoding would
    // begin inside a pair that shares its chroma.
    dec.decode8(&rest, width - done, planes, *src.info);
    enc.encode8({planes[0], planes[1], planes[2], planes[3]}, dec.channels, dec.depth, width - done,
                d + 3 * size_t{done});
  }
}

// Takes demosaiced rows to the destination. Finished pixels may be stored straight through
// Interleaved; other columns go into the r, g and b planes and are encoded by Emit. The planes
// hold a single row, so it must be emitted before the next one is computed, and each band needs a
// sink of its own.
template <class T>
class EncodingSink final : public RowSink<T> {
 public:
  EncodingSink(const RowEncoder& enc, PixelFormatEnums format, uint32_t depth, uint32_t width, uint8_t* dst,
               uint64_t stride)
      : enc_(enc), depth_(depth), width_(width), dst_(dst), stride_(stride), buffer_(size_t{3} * width) {
    this->r = buffer_.data();
    this->g = buffer_.data() + width;
    this->b = buffer_.data() + 2 * size_t{width};
    const PixelFormatInfo& info = PixelFormatInfoOf(format);
    pixelBytes_ = info.bitsPerPixel / 8;
    interleaved_ = sizeof(T) == 1 && (format == PixelFormatEnums::RGB8 || format == PixelFormatEnums::BGR8);
    this->bgr = format == PixelFormatEnums::BGR8;
  }
  uint8_t* Interleaved(int64_t y) override { return interleaved_ ? dst_ + y * stride_ : nullptr; }
  void Emit(int64_t y, int64_t from, int64_t to) override {
    // Empty ranges are normal: a kernel that starts at column 0 leaves nothing before it.
    if (from >= to) return;
    const ConstPlanes<T> in{this->r + from, this->g + from, this->b + from, nullptr};
    uint8_t* d = dst_ + y * stride_ + from * pixelBytes_;
    const auto n = static_cast<uint32_t>(to - from);
    if constexpr (sizeof(T) == 1)
      enc_.encode8(in, Channels::RGB, depth_, n, d);
    else
      enc_.encode16(in, Channels::RGB, depth_, n, d);
  }

 private:
  const RowEncoder& enc_;
  uint32_t depth_;
  int64_t width_;
  uint8_t* dst_;
  uint64_t stride_;
  uint32_t pixelBytes_ = 0;
  bool interleaved_ = false;
  std::vector<T> buffer_;
};

template <class T>
void Demosaic(const ImageState& src, const RowDecoder& dec, const RowEncoder& enc, PixelFormatEnums format,
              ColorProcessingAlgorithm algorithm, uint8_t* dst, uint64_t dstStride) {
  const DemosaicAlgorithm<T> run = DemosaicAlgorithmFor<T>(algorithm);
  ForBands(static_cast<int64_t>(src.height), 64, [&](int64_t begin, int64_t end) {
    EncodingSink<T> sink(enc, format, dec.depth, static_cast<uint32_t>(src.width), dst, dstStride);
    DemosaicBand<T>(src, dec, run, begin, end, sink);
  });
}

bool InTable(const PixelFormatInfo& source, PixelFormatEnums destination) {
  const bool kindListed =
      std::find(std::begin(kSourceKinds), std::end(kSourceKinds), source.kind) != std::end(kSourceKinds);
  const bool destinationListed =
      std::find(std::begin(kDestinations), std::end(kDestinations), destination) != std::end(kDestinations);
  // The lists alone do not decide it: a listed kind can still hold a format for which
  // MakeRowDecoder gives no decoder, and that pair is refused.
  return kindListed && destinationListed && MakeRowDecoder(source);
}

}  // namespace

ColorProcessingAlgorithm ResolveAlgorithm(ColorProcessingAlgorithm algorithm) {
  const auto n = static_cast<int32_t>(algorithm);
  if (n < 0 || n > static_cast<int32_t>(ColorProcessingAlgorithm::WEIGHTED_DIRECTIONAL_FILTER))
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER,
                    ("Unknown colour processing algorithm " + std::to_string(n)).c_str());
  // DEFAULT goes first because the process default may itself be IPP, which the next line then
  // replaces.
  if (algorithm == ColorProcessingAlgorithm::DEFAULT) algorithm = Image::GetDefaultColorProcessing();
  if (algorithm == ColorProcessingAlgorithm::IPP) algorithm = ColorProcessingAlgorithm::HQ_LINEAR;
  return algorithm;
}

bool IsConversionSupported(PixelFormatEnums source, PixelFormatEnums destination) {
  const PixelFormatInfo* info = FindPixelFormat(source);
  return info && InTable(*info, destination);
}

void SetConversionThreads(unsigned threads) { gThreads.store(std::max(1u, threads), std::memory_order_relaxed); }

void ConvertImage(const ImageState& src, ImageState& dst, PixelFormatEnums format, ColorProcessingAlgorithm algorithm) {
  const ColorProcessingAlgorithm resolved = ResolveAlgorithm(algorithm);
  const PixelFormatInfo& from = *src.info;
  if (!InTable(from, format)) Unsupported(from, format);
  // A missing buffer is accepted only when the geometry needs no bytes. These checks come before
  // dst.Reset, so a request they refuse leaves the destination as it was.
  if (!src.data && src.geometry.imageSize != 0)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, "The image to convert has no pixel data");
  if (src.bufferSize < src.geometry.imageSize)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER,
                    (std::string("The ") + from.name + " image needs " + std::to_string(src.geometry.imageSize) +
                     " bytes; its buffer holds " + std::to_string(src.bufferSize))
                        .c_str());
  const RowDecoder dec = MakeRowDecoder(from);
  const RowEncoder enc = MakeRowEncoder(format);

  dst.Reset(format, src.width, src.height, src.offsetX, src.offsetY, nullptr, ImageState::kUnknownSize, false);
  // These three describe the destination's own payload, so they are put back after the copy,
  // whatever it brings over from the source.
  const uint64_t validPayloadSize = dst.validPayloadSize;
  const PayloadTypeInfoIDs tlPayloadType = dst.tlPayloadType;
  const uint64_t payloadType = dst.payloadType;
  dst.CopyMetadataFrom(src);
  dst.validPayloadSize = validPayloadSize;
  dst.tlPayloadType = tlPayloadType;
  dst.payloadType = payloadType;
  // DEFAULT is recorded as the algorithm it resolved to, since the process default can change
  // later; an explicit IPP stays recorded as IPP although HQ_LINEAR ran.
  dst.colorProcessing = algorithm == ColorProcessingAlgorithm::DEFAULT ? resolved : algorithm;
  if (src.width == 0 || src.height == 0) return;

  uint8_t* out = dst.data;
  const uint64_t outStride = dst.geometry.stride;
  const auto rows = static_cast<int64_t>(src.height);
  if (from.kind == FormatKind::Bayer && resolved != ColorProcessingAlgorithm::NO_COLOR_PROCESSING) {
    if (dec.depth == 8)
      Demosaic<uint8_t>(src, dec, enc, format, resolved, out, outStride);
    else
      Demosaic<uint16_t>(src, dec, enc, format, resolved, out, outStride);
    return;
  }
  // The test is on sample layout, not on kind, so Bayer data that NO_COLOR_PROCESSING passes
  // through as grey can take this path as well.
  if (format == PixelFormatEnums::Mono16 && from.packing == Packing::Lsb && from.componentBits == 12 &&
      dec.channels == Channels::Grey) {
    ForBands(rows, 64, [&](int64_t b, int64_t e) { Mono12pToMono16(src, out, outStride, b, e); });
    return;
  }
  const bool limited601 = from.matrix == YuvMatrix::Yuv || from.matrix == YuvMatrix::Bt601;  // the same numbers
  if (format == PixelFormatEnums::BGR8 && from.kind == FormatKind::Yuv && limited601 && from.componentBits == 8 &&
      (from.arrangement == Arrangement::UYVY || from.arrangement == Arrangement::YUYV)) {
    ForBands(rows, 64, [&](int64_t b, int64_t e) { Yuv422ToBgr8(src, dec, enc, out, outStride, b, e); });
    return;
  }
  ForBands(rows, 64, [&](int64_t b, int64_t e) {
    if (dec.depth == 8)
      ConvertRows<uint8_t>(src, dec, enc, out, outStride, b, e);
    else
      ConvertRows<uint16_t>(src, dec, enc, out, outStride, b, e);
  });
}

}  // namespace Kestravon::Detail
