// Pieces compressed apart and joined make one zlib stream that zlib itself
// inflates to the input, whatever the content, the level and where the
// pieces' last blocks end within their bytes; the result does not depend on
// the number of threads.

#include "image/save/ZlibStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace KestravonTest {
namespace {

using Kestravon::Detail::CompressZlibStream;
using Kestravon::Detail::kZlibPieceBytes;

enum class Content { Noise, FewValues, Ramps };

std::vector<uint8_t> Make(Content content, size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t seed = 2463534242u;
  for (size_t i = 0; i < size; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    switch (content) {
      case Content::Noise:  // incompressible: libdeflate stores it
        bytes[i] = static_cast<uint8_t>(seed);
        break;
      case Content::FewValues:
        bytes[i] = static_cast<uint8_t>(seed & 3);
        break;
      case Content::Ramps:  // long matches with a little noise
        bytes[i] = static_cast<uint8_t>((i % 7919) / 31 + ((seed & 0xF) == 0 ? 1 : 0));
        break;
    }
  }
  return bytes;
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expected) {
  std::vector<uint8_t> out(expected + 1);
  uLongf size = static_cast<uLongf>(out.size());
  const int result = uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size()));
  EXPECT_EQ(Z_OK, result) << "zlib rejects the stream";
  out.resize(result == Z_OK ? size : 0);
  return out;
}

TEST(ZlibStream, JoinedPiecesInflateToTheInput) {
  const size_t sizes[] = {kZlibPieceBytes + 1, 4 * kZlibPieceBytes + 12345};
  for (Content content : {Content::Noise, Content::FewValues, Content::Ramps}) {
    for (size_t size : sizes) {
      const std::vector<uint8_t> input = Make(content, size);
      for (int level : {0, 1, 6}) {
        SCOPED_TRACE("content " + std::to_string(static_cast<int>(content)) + " size " + std::to_string(size) +
                     " level " + std::to_string(level));
        const std::vector<uint8_t> two = CompressZlibStream(input.data(), input.size(), level, 2);
        EXPECT_TRUE(Inflate(two, size) == input) << "the joined stream does not inflate to the input";
        EXPECT_TRUE(CompressZlibStream(input.data(), input.size(), level, 5) == two) << "depends on the threads";
        EXPECT_TRUE(Inflate(CompressZlibStream(input.data(), input.size(), level, 1), size) == input);
      }
    }
  }
}

TEST(ZlibStream, SmallAndEmptyInputsAreOneStream) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{1000}}) {
    const std::vector<uint8_t> input = Make(Content::Ramps, size);
    EXPECT_TRUE(Inflate(CompressZlibStream(input.data(), input.size(), 3, 4), size) == input) << size;
  }
}

}  // namespace
}  // namespace KestravonTest
