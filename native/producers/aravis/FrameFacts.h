#pragma once
// What Aravis reports about a filled buffer, and the frame description the
// library gets from it. Kept apart from Aravis's buffer object so that every
// case, sound or not, can be described without a device.

#include <Kestravon/Producer.h>

#include <cstdint>

namespace Kestravon::Aravis {

struct BufferFacts {
  int32_t status = 0;       // ArvBufferStatus
  int32_t payloadType = 1;  // ArvBufferPayloadType
  uint64_t frameId = 0;
  uint64_t timestamp = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t offsetX = 0;
  uint32_t offsetY = 0;
  uint32_t paddingX = 0;
  uint32_t paddingY = 0;
  uint32_t pixelFormat = 0;
  uint64_t received = 0;  // bytes Aravis wrote into the buffer
  uint64_t capacity = 0;  // bytes the buffer holds
  bool hasChunks = false;
  // GigE Vision chunk trailers are big-endian, as the library's chunk adapter
  // reads them; USB3 Vision sends its trailers little-endian.
  bool bigEndianChunks = true;
};

// The frame as the library takes it: the image status and incomplete flag
// from Aravis's buffer status, the payload type in the library's numbering,
// the geometry, and the chunk layout. A frame whose data is shorter than its
// geometry needs is incomplete (IMAGE_DATA_INCOMPLETE), one whose geometry
// no buffer could hold is inconsistent (IMAGE_INFO_INCONSISTENT).
Producers::FrameInfo DescribeFrame(const BufferFacts& facts);

// Bytes an image of this geometry needs: each row of width pixels at the
// bits per pixel of the PFNC code, rounded up to bytes, then paddingX; rows
// and then paddingY. 0 for a code that carries no pixel size; UINT64_MAX when
// the product overflows.
uint64_t ImageBytes(uint32_t pixelFormat, uint32_t width, uint32_t height, uint32_t paddingX, uint32_t paddingY);

}  // namespace Kestravon::Aravis
