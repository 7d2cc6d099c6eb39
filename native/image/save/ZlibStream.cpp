#include "image/save/ZlibStream.h"

#include "image/save/WriterThreads.h"

#include <Kestravon/Exception.h>

#include <algorithm>
#include <memory>

#include <libdeflate.h>
#include <zlib.h>

namespace Kestravon::Detail {
namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

Compressor NewCompressor(int level) {
  Compressor compressor(libdeflate_alloc_compressor(level));
  if (!compressor) KESTRAVON_THROW(KESTRAVON_ERR_IM_MALLOC, "No memory for the deflate compressor");
  return compressor;
}

// The raw deflate stream of one piece.
std::vector<uint8_t> DeflatePiece(libdeflate_compressor* compressor, const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(compressor, size));
  const size_t bytes = libdeflate_deflate_compress(compressor, data, size, out.data(), out.size());
  if (bytes == 0) KESTRAVON_THROW(KESTRAVON_ERR_ERROR, "Deflate compression failed");
  out.resize(bytes);
  return out;
}

struct InflateEnd {
  void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// Makes a complete raw deflate stream continue into a next one: clears the
// final bit of its last block and appends an empty stored block. Deflate
// packs bits from the least significant end of each byte, so the unused bits
// of a byte are its top ones.
void MakeContinuable(std::vector<uint8_t>& piece) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) KESTRAVON_THROW(KESTRAVON_ERR_IM_MALLOC, "No memory for inflate");
  std::unique_ptr<z_stream, InflateEnd> cleanup(&z);
  std::vector<uint8_t> sink(1 << 16);  // the decoded bytes are not needed
  z.next_in = piece.data();
  z.avail_in = static_cast<uInt>(piece.size());
  size_t headerByte = 0;  // where the header of the block being decoded starts
  uint8_t headerMask = 1;
  for (;;) {
    z.next_out = sink.data();
    z.avail_out = static_cast<uInt>(sink.size());
    const int result = inflate(&z, Z_BLOCK);
    if (result != Z_OK) KESTRAVON_THROW(KESTRAVON_ERR_ERROR, "A compressed piece does not decode");
    if ((z.data_type & 128) == 0) continue;  // not at a block boundary
    const size_t used = piece.size() - z.avail_in;
    const int unused = z.data_type & 7;
    if (z.data_type & 64) {  // the block that ended was the last one
      if (z.avail_in != 0) KESTRAVON_THROW(KESTRAVON_ERR_ERROR, "A compressed piece has bytes after its end");
      piece[headerByte] = static_cast<uint8_t>(piece[headerByte] & ~headerMask);
      // The stored block's 3 header bits are zero, then zero bits to the byte boundary, then LEN 0 and NLEN.
      piece[used - 1] = static_cast<uint8_t>(piece[used - 1] & (0xFF >> unused));
      if (unused < 3) piece.push_back(0);
      piece.insert(piece.end(), {0x00, 0x00, 0xFF, 0xFF});
      return;
    }
    if (unused != 0) {
      headerByte = used - 1;
      headerMask = static_cast<uint8_t>(0x100 >> unused);
    } else {
      headerByte = used;
      headerMask = 1;
    }
  }
}

// The zlib header: deflate with a 32 KiB window, the level class libdeflate reports, no dictionary.
void AppendHeader(std::vector<uint8_t>& out, int level) {
  const unsigned levelClass = level < 2 ? 0 : (level < 6 ? 1 : (level == 6 ? 2 : 3));
  const unsigned cmf = 0x78;
  unsigned flg = levelClass << 6;
  flg += 31 - (cmf * 256 + flg) % 31;
  out.push_back(static_cast<uint8_t>(cmf));
  out.push_back(static_cast<uint8_t>(flg));
}

}  // namespace

std::vector<uint8_t> CompressZlibStream(const uint8_t* data, size_t size, int level, uint32_t threads) {
  const size_t pieces = std::max<size_t>(1, (size + kZlibPieceBytes - 1) / kZlibPieceBytes);
  if (threads <= 1 || pieces == 1) {
    Compressor compressor = NewCompressor(level);
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor.get(), size));
    const size_t bytes = libdeflate_zlib_compress(compressor.get(), data, size, out.data(), out.size());
    if (bytes == 0) KESTRAVON_THROW(KESTRAVON_ERR_ERROR, "Deflate compression failed");
    out.resize(bytes);
    return out;
  }

  std::vector<std::vector<uint8_t>> parts(pieces);
  ParallelRanges(static_cast<uint32_t>(pieces), threads, [&](uint32_t begin, uint32_t end) {
    Compressor compressor = NewCompressor(level);
    for (uint32_t i = begin; i < end; ++i) {
      const size_t offset = i * kZlibPieceBytes;
      parts[i] = DeflatePiece(compressor.get(), data + offset, std::min(kZlibPieceBytes, size - offset));
      if (i + 1 < pieces) MakeContinuable(parts[i]);
    }
  });

  size_t total = 2 + 4;
  for (const std::vector<uint8_t>& part : parts) total += part.size();
  std::vector<uint8_t> out;
  out.reserve(total);
  AppendHeader(out, level);
  for (const std::vector<uint8_t>& part : parts) out.insert(out.end(), part.begin(), part.end());
  const uint32_t adler = libdeflate_adler32(1, data, size);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

}  // namespace Kestravon::Detail
