#pragma once
// One zlib stream (RFC 1950) from libdeflate, compressed in parallel pieces
// when there are threads for it.
//
// libdeflate compresses a buffer in one call into a complete deflate stream,
// whose last block carries the final-block bit. To join pieces compressed
// apart into one stream, each piece but the last is made to continue: zlib's
// inflate, stopping at every block boundary, shows where the piece's last
// block header starts, whose final bit is cleared, and how many bits are
// unused after its end, where an empty stored block (what zlib's sync flush
// writes) brings the piece to a byte boundary for the next one. Pieces have a
// fixed size, so the stream does not depend on the number of threads; each
// starts with an empty history, which costs a few hundred bytes per piece.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestravon::Detail {

// The zlib stream of `size` bytes at libdeflate's `level` (0 to 12), in pieces
// of kZlibPieceBytes on up to `threads` threads; one piece (one libdeflate
// call) when threads is 1 or the data fits one piece.
std::vector<uint8_t> CompressZlibStream(const uint8_t* data, size_t size, int level, uint32_t threads);

inline constexpr size_t kZlibPieceBytes = 1 << 20;

}  // namespace Kestravon::Detail
