// How the Aravis producer describes what Aravis filled: statuses, payload
// types, frames shorter than their geometry, geometries no buffer holds,
// and chunk layouts.
#include "producers/aravis/FrameFacts.h"

#include <arv.h>
#include <gtest/gtest.h>

#include <limits>

namespace Kestravon::Aravis {
namespace {

// The third byte from the right in a GenICam pixel format code is the bits per pixel: 0x08, 0x10
// and 0x0C give 8, 16 and 12 bits. The sizes expected further down rest on it.
constexpr uint32_t kMono8 = 0x01080001;
constexpr uint32_t kMono16 = 0x01100007;
constexpr uint32_t kMono12p = 0x010C0047;

// A sound 64 x 4 Mono8 frame in a buffer of 256 bytes.
BufferFacts Sound() {
  BufferFacts facts;
  facts.status = ARV_BUFFER_STATUS_SUCCESS;
  facts.payloadType = ARV_BUFFER_PAYLOAD_TYPE_IMAGE;
  facts.frameId = 7;
  facts.timestamp = 123456789;
  facts.width = 64;
  facts.height = 4;
  // The two offsets differ from each other and from zero, so swapping or dropping one shows up in
  // the test below.
  facts.offsetX = 8;
  facts.offsetY = 2;
  facts.pixelFormat = kMono8;
  // 64 x 4 pixels of one byte make 256, so geometry, received bytes and capacity agree exactly. A
  // case that alters one of them owes its result to that change alone.
  facts.received = 256;
  facts.capacity = 256;
  return facts;
}

TEST(FrameFacts, ASoundFrameKeepsWhatAravisReported) {
  const Producers::FrameInfo info = DescribeFrame(Sound());
  EXPECT_EQ(0, info.status);
  EXPECT_FALSE(info.incomplete);
  EXPECT_EQ(1u, info.payloadType);
  EXPECT_EQ(7u, info.frameId);
  EXPECT_EQ(123456789u, info.timestamp);
  EXPECT_EQ(64u, info.width);
  EXPECT_EQ(4u, info.height);
  EXPECT_EQ(8u, info.offsetX);
  EXPECT_EQ(2u, info.offsetY);
  EXPECT_EQ(kMono8, info.pixelFormat);
  EXPECT_EQ(256u, info.validPayloadSize);
  // Sound() leaves hasChunks alone, so this also pins that a frame nobody marked as having chunks
  // gets no layout.
  EXPECT_EQ(Producers::ChunkLayout::None, info.chunkLayout);
}

TEST(FrameFacts, EveryBufferStateButSuccessIsAnIncompleteFrameWithItsStatus) {
  struct Case {
    int32_t aravis;
    int32_t status;
  };
  // Four states share 9, while missing packets, a wrong packet ID and a size mismatch keep codes
  // of their own. 42 must end at the same -1 as UNKNOWN instead of being passed through as a
  // number.
  const Case cases[] = {
      {ARV_BUFFER_STATUS_CLEARED, 9},
      {ARV_BUFFER_STATUS_TIMEOUT, 9},
      {ARV_BUFFER_STATUS_MISSING_PACKETS, 3},
      {ARV_BUFFER_STATUS_WRONG_PACKET_ID, 6},
      {ARV_BUFFER_STATUS_SIZE_MISMATCH, 2},
      {ARV_BUFFER_STATUS_FILLING, 9},
      {ARV_BUFFER_STATUS_ABORTED, 9},
      {ARV_BUFFER_STATUS_UNKNOWN, -1},
      {42, -1},
  };
  for (const Case& c : cases) {
    // The frame still carries all its 256 bytes, so the incomplete flag can come only from the
    // status.
    BufferFacts facts = Sound();
    facts.status = c.aravis;
    const Producers::FrameInfo info = DescribeFrame(facts);
    EXPECT_EQ(c.status, info.status) << "Aravis status " << c.aravis;
    EXPECT_TRUE(info.incomplete) << "Aravis status " << c.aravis;
  }
}

TEST(FrameFacts, DataThatDoesNotFitItsGeometryIsRefused) {
  struct Case {
    const char* label;
    uint32_t width, height, pixelFormat;
    uint64_t received, capacity;
    // 9 is expected when the buffer could hold the geometry but fewer bytes came, 10 when the
    // geometry needs more than the capacity. Capacity decides first: Mono16 needs 64 x 4 x 2 = 512
    // bytes, so 256 received of 256 gives 10, not 9.
    int32_t status;
    // The smaller of received and capacity, so a reader never goes past the buffer: 300 received
    // in 256 gives 256.
    uint64_t valid;
  };
  const uint32_t huge = std::numeric_limits<uint32_t>::max();
  // A format code of zero bits per pixel yields no size to compare with, so 10 bytes of 256 still
  // pass with status 0.
  const Case cases[] = {
      {"short", 64, 4, kMono8, 100, 256, 9, 100},
      {"one byte short", 64, 4, kMono8, 255, 256, 9, 255},
      {"larger than the buffer", 64, 4, kMono16, 256, 256, 10, 256},
      {"overflowing geometry", huge, huge, 0x01FF0001, 256, 256, 10, 256},
      {"packed rows round up", 3, 4, kMono12p, 20, 20, 0, 20},
      {"a format without a size", 64, 4, 0x00000000, 10, 256, 0, 10},
      {"more received than held", 64, 4, kMono8, 300, 256, 0, 256},
  };
  for (const Case& c : cases) {
    BufferFacts facts = Sound();
    facts.width = c.width;
    facts.height = c.height;
    facts.pixelFormat = c.pixelFormat;
    facts.received = c.received;
    facts.capacity = c.capacity;
    const Producers::FrameInfo info = DescribeFrame(facts);
    EXPECT_EQ(c.status, info.status) << c.label;
    // Here the incomplete flag follows the status: set for any code other than 0.
    EXPECT_EQ(c.status != 0, info.incomplete) << c.label;
    EXPECT_EQ(c.valid, info.validPayloadSize) << c.label;
  }
  // The product does not fit 64 bits and has to saturate. A wrapped result could come out small
  // enough to seem to fit the buffer.
  EXPECT_EQ(std::numeric_limits<uint64_t>::max(), ImageBytes(0x01FF0001, huge, huge, 0, 0));
  // Each row rounds up by itself: 3 x 12 = 36 bits take 5 bytes, two rows take 10, and the last
  // argument is added once for the whole image, giving 13.
  EXPECT_EQ(2u * 5u + 3u, ImageBytes(kMono12p, 3, 2, 0, 3));
  // The fourth argument is added to each row, so two rows of 64 + 16 bytes make 160.
  EXPECT_EQ(2u * (64u + 16u), ImageBytes(kMono8, 64, 2, 16, 0));
}

TEST(FrameFacts, PayloadTypesAndChunkLayouts) {
  struct Case {
    int32_t aravis;
    // Both flags must be set for the GigEVision layout. The payload type does not decide it: a
    // plain image with big-endian chunks gets it too, and big-endian without chunks does not.
    bool chunks, bigEndian;
    uint32_t payloadType;
    bool geometry;
    Producers::ChunkLayout layout;
  };
  const Case cases[] = {
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_IMAGE,
       .chunks = false,
       .bigEndian = true,
       .payloadType = 1,
       .geometry = true,
       .layout = Producers::ChunkLayout::None},
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_EXTENDED_CHUNK_DATA,
       .chunks = true,
       .bigEndian = true,
       .payloadType = 1001,
       .geometry = true,
       .layout = Producers::ChunkLayout::GigEVision},
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_IMAGE,
       .chunks = true,
       .bigEndian = true,
       .payloadType = 1,
       .geometry = true,
       .layout = Producers::ChunkLayout::GigEVision},
      // USB3 Vision trailers are little-endian: not for the GigE Vision chunk adapter.
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_IMAGE,
       .chunks = true,
       .bigEndian = false,
       .payloadType = 1,
       .geometry = true,
       .layout = Producers::ChunkLayout::None},
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_CHUNK_DATA,
       .chunks = true,
       .bigEndian = true,
       .payloadType = 4,
       .geometry = true,
       .layout = Producers::ChunkLayout::GigEVision},
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_MULTIPART,
       .chunks = false,
       .bigEndian = true,
       .payloadType = 10,
       .geometry = true,
       .layout = Producers::ChunkLayout::None},
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_JPEG,
       .chunks = false,
       .bigEndian = true,
       .payloadType = 5,
       .geometry = false,
       .layout = Producers::ChunkLayout::None},
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_H264,
       .chunks = false,
       .bigEndian = true,
       .payloadType = 7,
       .geometry = false,
       .layout = Producers::ChunkLayout::None},
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_RAWDATA,
       .chunks = false,
       .bigEndian = true,
       .payloadType = 2,
       .geometry = false,
       .layout = Producers::ChunkLayout::None},
      {.aravis = ARV_BUFFER_PAYLOAD_TYPE_UNKNOWN,
       .chunks = false,
       .bigEndian = true,
       .payloadType = 0,
       .geometry = false,
       .layout = Producers::ChunkLayout::None},
  };
  for (const Case& c : cases) {
    BufferFacts facts = Sound();
    facts.payloadType = c.aravis;
    facts.hasChunks = c.chunks;
    facts.bigEndianChunks = c.bigEndian;
    const Producers::FrameInfo info = DescribeFrame(facts);
    EXPECT_EQ(c.payloadType, info.payloadType) << "Aravis payload " << c.aravis;
    // Width stands in for the whole geometry. JPEG, H.264, raw and unknown payloads must report 0
    // although the facts still say 64.
    EXPECT_EQ(c.geometry ? 64u : 0u, info.width) << "Aravis payload " << c.aravis;
    EXPECT_EQ(c.layout, info.chunkLayout) << "Aravis payload " << c.aravis;
    // A payload without geometry, even an unknown one, is no error in itself.
    EXPECT_EQ(0, info.status) << "Aravis payload " << c.aravis;
  }
}

}  // namespace
}  // namespace Kestravon::Aravis
