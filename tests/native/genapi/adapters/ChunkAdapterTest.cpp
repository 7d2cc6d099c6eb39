// Chunk adapters and chunk ports over real GigE Vision and IIDC chunk
// buffers: what the chunk features read, what becomes unavailable, caching,
// and the refusal of buffers whose chunks do not add up.

#include <Kestravon/GenApi/ChunkAdapter.h>
#include <Kestravon/GenApi/ChunkPort.h>

#include "AdapterFixture.h"

namespace Kestravon::GenApi::Testing {
namespace {

// Follows the features through one adapter's life: attach, attach again, detach, clear the caches,
// attach a partial buffer, and let go of the node map. The steps build on each other, so their
// order matters.
TEST(ChunkAdapter, GevChunksFeedTheChunkFeaturesOfTheirPorts) {
  AdapterMap loaded;
  CChunkAdapterGEV adapter(loaded.map.get());
  Bytes buffer = GevTimestampCounterBuffer(0x0102030405060708, 77);
  EXPECT_TRUE(adapter.CheckBufferLayout(buffer.data(), static_cast<int64_t>(buffer.size())));
  EXPECT_EQ(loaded.Mode("ChunkTimestamp"), NA);
  AttachStatistics_t statistics;
  adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()), &statistics);
  // The two counts of 3 are not the same three things. The buffer has one chunk that no port
  // takes, and the map has one chunk port, the one with the GUID, for which the buffer has no
  // chunk. That leaves 2 attached.
  EXPECT_EQ(statistics.NumChunkPorts, 3);
  EXPECT_EQ(statistics.NumChunks, 3);
  EXPECT_EQ(statistics.NumAttachedChunks, 2);
  EXPECT_EQ(loaded.Value("ChunkTimestamp"), 0x0102030405060708);
  EXPECT_EQ(loaded.Value("ChunkCounter"), 77);
  EXPECT_EQ(loaded.Mode("ChunkGuidTimestamp"), NA);

  // The next buffer's values replace the cached ones.
  Bytes next = GevTimestampCounterBuffer(9, 78);
  adapter.AttachBuffer(next.data(), static_cast<int64_t>(next.size()));
  EXPECT_EQ(loaded.Value("ChunkTimestamp"), 9);
  EXPECT_EQ(loaded.Value("ChunkCounter"), 78);

  // Detached, the plain chunk is gone and the cached one stays.
  adapter.DetachBuffer();
  EXPECT_EQ(loaded.Mode("ChunkTimestamp"), NA);
  // NA is what the access mode reports; a read that is tried anyway fails with an access error.
  EXPECT_EQ(CodeOf([&] { loaded.Value("ChunkTimestamp"); }), Code(GENICAM_ERR_ACCESS));
  EXPECT_EQ(loaded.Value("ChunkCounter"), 78);
  // Clearing the caches drops the copy that outlived the detach, so now the counter is unavailable
  // too. It also means the next attach cannot be answered from an old copy.
  adapter.ClearCaches();
  EXPECT_EQ(loaded.Mode("ChunkCounter"), NA);

  // A buffer without a port's chunk leaves that port unavailable.
  Bytes timestampOnly = GevChunkBuffer({{kTimestampChunkId, BigEndianBytes(5, 8)}});
  adapter.AttachBuffer(timestampOnly.data(), static_cast<int64_t>(timestampOnly.size()));
  EXPECT_EQ(loaded.Value("ChunkTimestamp"), 5);
  EXPECT_EQ(loaded.Mode("ChunkCounter"), NA);

  // The last buffer is still attached at this point, so it is the release of the node map that
  // makes the feature unavailable.
  adapter.DetachNodeMap();
  EXPECT_EQ(loaded.Mode("ChunkTimestamp"), NA);
}

TEST(ChunkAdapter, IidcChunksCarryGuidsAndMayEndInAChecksum) {
  AdapterMap loaded;
  CChunkAdapterDcam adapter(loaded.map.get());
  // The flag is added to the value as 0 or 1, so the passes expect 0xABCDEF and 0xABCDF0, and the
  // second cannot succeed on a value left from the first. Only one of the two chunks is attached,
  // because no port in the map asks for the event GUID.
  for (bool checksum : {false, true}) {
    SCOPED_TRACE(checksum);
    Bytes buffer = IidcChunkBuffer(
        {{kIidcEventGuid, Bytes(12, 1)}, {kIidcTimestampGuid, BigEndianBytes(0xABCDEF + checksum, 8)}}, checksum);
    EXPECT_TRUE(adapter.CheckBufferLayout(buffer.data(), static_cast<int64_t>(buffer.size())));
    AttachStatistics_t statistics;
    adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()), &statistics);
    EXPECT_EQ(statistics.NumChunks, 2);
    EXPECT_EQ(statistics.NumAttachedChunks, 1);
    EXPECT_EQ(loaded.Value("ChunkGuidTimestamp"), 0xABCDEF + checksum);
    EXPECT_EQ(loaded.Mode("ChunkTimestamp"), NA);
  }
  // A GigE Vision buffer is no IIDC layout, and the other way round.
  Bytes gev = GevTimestampCounterBuffer(1, 2);
  EXPECT_FALSE(adapter.CheckBufferLayout(gev.data(), static_cast<int64_t>(gev.size())));
  Bytes iidc = IidcChunkBuffer({{kIidcTimestampGuid, BigEndianBytes(1, 8)}});
  // This adapter has no node map: checking the layout needs only the bytes.
  CChunkAdapterGEV gevAdapter;
  EXPECT_FALSE(gevAdapter.CheckBufferLayout(iidc.data(), static_cast<int64_t>(iidc.size())));
}

// One damaged buffer with the error it must raise. The iidc flag picks the adapter that reads it,
// and the message is compared in full, offsets and lengths included.
struct BadBuffer {
  const char* what;
  bool iidc;
  Bytes bytes;
  int32_t code;
  const char* message;
};

// A GigE Vision trailer takes 8 bytes here and ends in a big-endian length; an IIDC trailer takes
// 24 and ends in the length and its complement. Trailers follow their data, so the offsets in the
// messages count back from the end: 64 zero bytes put the trailer at 56, and 48 put the IIDC one
// at 24.
std::vector<BadBuffer> BadBuffers() {
  Bytes pastStart = GevChunkBuffer({{kTimestampChunkId, BigEndianBytes(1, 8)}});
  pastStart[pastStart.size() - 1] = 9;  // length 9 with 8 bytes before the trailer
  // Setting all four length bytes gives 4294967295, the largest length the field can hold, which
  // must be refused and must not wrap round in the offset arithmetic.
  Bytes huge = GevChunkBuffer({{kTimestampChunkId, BigEndianBytes(1, 8)}});
  for (size_t i = huge.size() - 4; i < huge.size(); ++i) huge[i] = 0xFF;
  // The chunks are still intact when read from the end. What remains at the front is 3 bytes,
  // fewer than the 8 a further trailer would need.
  Bytes truncated = GevTimestampCounterBuffer(1, 2);
  truncated.insert(truncated.begin(), {1, 2, 3});  // three bytes before the first chunk
  // The last byte belongs to the complement, so flipping one bit leaves the length at 8 but the
  // two no longer match.
  Bytes iidcComplement = IidcChunkBuffer({{kIidcTimestampGuid, BigEndianBytes(1, 8)}});
  iidcComplement.back() ^= 1;
  // Removing the first data byte moves the trailer from offset 8 to 7, while its length still
  // claims 8 bytes.
  Bytes iidcPastStart = IidcChunkBuffer({{kIidcTimestampGuid, BigEndianBytes(1, 8)}});
  iidcPastStart.erase(iidcPastStart.begin());
  const int32_t parsing = Code(KESTRAVON_ERR_PARSING_CHUNK_DATA);
  return {
      {"empty buffer", false, {}, parsing, "The buffer holds no GigE Vision chunk data (0 bytes)"},
      {"shorter than a trailer",
       false,
       {1, 2, 3, 4, 5},
       parsing,
       "The first 5 bytes of the buffer are too few for a chunk trailer of the GigE Vision layout"},
      {"bytes before the first chunk", false, truncated, parsing,
       "The first 3 bytes of the buffer are too few for a chunk trailer of the GigE Vision layout"},
      {"length past the start", false, pastStart, parsing,
       "The GigE Vision chunk trailer at offset 8 gives a length of 9 bytes, which runs past the start of the buffer"},
      {"huge length", false, huge, parsing,
       "The GigE Vision chunk trailer at offset 8 gives a length of 4294967295 bytes, which runs past the start of "
       "the buffer"},
      {"zero length", false, Bytes(64, 0), parsing,
       "The GigE Vision chunk trailer at offset 56 gives a chunk without data"},
      {"IIDC complement wrong", true, iidcComplement, parsing,
       "The IIDC chunk trailer at offset 8 gives a length of 8 bytes without its complement"},
      {"IIDC length past the start", true, iidcPastStart, parsing,
       "The IIDC chunk trailer at offset 7 gives a length of 8 bytes, which runs past the start of the buffer"},
      {"IIDC zero buffer", true, Bytes(48, 0), parsing,
       "The IIDC chunk trailer at offset 24 gives a length of 0 bytes without its complement"},
  };
}

TEST(ChunkAdapter, BuffersWhoseChunksDoNotAddUpAreRefusedWithNothingAttached) {
  for (BadBuffer& c : BadBuffers()) {
    SCOPED_TRACE(c.what);
    AdapterMap loaded;
    CChunkAdapterGEV gev(loaded.map.get());
    CChunkAdapterDcam iidc;
    CChunkAdapter& adapter = c.iidc ? static_cast<CChunkAdapter&>(iidc) : gev;
    Bytes good = GevTimestampCounterBuffer(3, 4);
    // A good buffer is attached first, so the checks at the end show that a refused buffer also
    // ends the attachment before it.
    gev.AttachBuffer(good.data(), static_cast<int64_t>(good.size()));
    // Exactly sized: a read past either end is a sanitizer report.
    Bytes bytes = c.bytes;
    EXPECT_FALSE(adapter.CheckBufferLayout(bytes.data(), static_cast<int64_t>(bytes.size())));
    const Kestravon::Exception failure =
        RaisedBy<Kestravon::Exception>([&] { adapter.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); });
    EXPECT_EQ(failure.GetError(), c.code);
    EXPECT_EQ(std::string(failure.GetErrorMessage()), c.message);
    // The good buffer was attached through the GigE Vision adapter, so only a failure in that same
    // adapter is expected to release it. The IIDC adapter has no node map here.
    if (!c.iidc) {
      EXPECT_EQ(loaded.Mode("ChunkTimestamp"), NA);
      EXPECT_EQ(loaded.Mode("ChunkCounter"), NA);
    }
  }
}

// A bad pointer or length is reported as an invalid buffer, not as a chunk parsing error, and
// CheckBufferLayout answers false without raising. A null node map is a different mistake and has
// a code of its own.
TEST(ChunkAdapter, NullBuffersAndNegativeLengthsAreInvalidBuffers) {
  CChunkAdapterGEV adapter;
  uint8_t byte = 0;
  EXPECT_FALSE(adapter.CheckBufferLayout(nullptr, 16));
  EXPECT_FALSE(adapter.CheckBufferLayout(&byte, -1));
  EXPECT_EQ(CodeOf([&] { adapter.AttachBuffer(nullptr, 16); }), Code(KESTRAVON_ERR_INVALID_BUFFER));
  EXPECT_EQ(CodeOf([&] { adapter.AttachBuffer(&byte, -1); }), Code(KESTRAVON_ERR_INVALID_BUFFER));
  EXPECT_EQ(CodeOf([&] { adapter.UpdateBuffer(nullptr); }), Code(KESTRAVON_ERR_INVALID_BUFFER));
  EXPECT_EQ(CodeOf([&] { adapter.AttachNodeMap(nullptr); }), Code(GENICAM_ERR_INVALID_ARGUMENT));
  // Without a node map a buffer is checked and counted.
  Bytes buffer = GevTimestampCounterBuffer(1, 2);
  AttachStatistics_t statistics;
  adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()), &statistics);
  EXPECT_EQ(statistics.NumChunkPorts, 0);
  EXPECT_EQ(statistics.NumChunks, 3);
  EXPECT_EQ(statistics.NumAttachedChunks, 0);
}

// The buffer is read from its end, so the chunk with value 2 is met first and takes the port. The
// other one still counts as a chunk but not as attached.
TEST(ChunkAdapter, OfTwoChunksWithOneIdTheOneNearestTheEndWins) {
  AdapterMap loaded;
  CChunkAdapterGEV adapter(loaded.map.get());
  Bytes buffer = GevChunkBuffer({{kTimestampChunkId, BigEndianBytes(1, 8)}, {kTimestampChunkId, BigEndianBytes(2, 8)}});
  AttachStatistics_t statistics;
  adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()), &statistics);
  EXPECT_EQ(loaded.Value("ChunkTimestamp"), 2);
  EXPECT_EQ(statistics.NumChunks, 2);
  EXPECT_EQ(statistics.NumAttachedChunks, 1);
}

// The counter chunk has 4 bytes, so a limit of 4 just allows the copy and 3 does not. With -1 the
// copy is made as well, and with 0 it is not.
TEST(ChunkAdapter, TheCacheSizeBoundsTheCopies) {
  struct Case {
    int64_t maxCacheSize;
    bool counterSurvivesDetach;
  };
  for (const Case& c : {Case{-1, true}, Case{4, true}, Case{3, false}, Case{0, false}}) {
    SCOPED_TRACE(c.maxCacheSize);
    AdapterMap loaded;
    CChunkAdapterGEV adapter(loaded.map.get(), c.maxCacheSize);
    Bytes buffer = GevTimestampCounterBuffer(1, 42);
    adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
    // Assigning the same size overwrites the bytes in place, so the adapter still points at valid
    // memory. A cached counter keeps reading 42, while an uncached one reads the new bytes,
    // 0xEEEEEEEE.
    buffer.assign(buffer.size(), 0xEE);  // the buffer is reused before it is detached
    EXPECT_EQ(loaded.Value("ChunkCounter"), c.counterSurvivesDetach ? 42 : 0xEEEEEEEE);
    adapter.DetachBuffer();
    EXPECT_EQ(loaded.Mode("ChunkCounter"), c.counterSurvivesDetach ? RO : NA);
  }
}

TEST(ChunkAdapter, UpdateBufferMovesUncachedChunksToTheCopy) {
  AdapterMap loaded;
  CChunkAdapterGEV adapter(loaded.map.get());
  Bytes buffer = GevTimestampCounterBuffer(10, 20);
  adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
  Bytes copy = buffer;
  // The call takes only a pointer, so the new memory must hold the same chunks at the same offsets
  // as the attached buffer.
  adapter.UpdateBuffer(copy.data());
  // Wiping the old buffer shows where the values come from: a port still looking at it would read
  // 0 and not 10.
  buffer.assign(buffer.size(), 0);
  EXPECT_EQ(loaded.Value("ChunkTimestamp"), 10);
  EXPECT_EQ(loaded.Value("ChunkCounter"), 20);
}

// The counters are never reset, so 1 after attaching and 2 after detaching means one call for each
// change.
TEST(ChunkAdapter, AttachingFiresTheCallbacksOfTheChunkFeaturesOnce) {
  AdapterMap loaded;
  CChunkAdapterGEV adapter(loaded.map.get());
  CallCounter timestamp, guid;
  INode* node = loaded.map->GetNode("ChunkTimestamp");
  node->RegisterCallback(make_NodeCallback(node, timestamp, &CallCounter::OnChange));
  INode* guidNode = loaded.map->GetNode("ChunkGuidTimestamp");
  guidNode->RegisterCallback(make_NodeCallback(guidNode, guid, &CallCounter::OnChange));
  Bytes buffer = GevTimestampCounterBuffer(1, 2);
  adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
  EXPECT_EQ(timestamp.calls, 1);
  adapter.DetachBuffer();
  EXPECT_EQ(timestamp.calls, 2);
  // A port that stays unattached is left alone.
  EXPECT_EQ(guid.calls, 0);
}

TEST(ChunkAdapter, AnAdapterOutlivingItsNodeMapNoLongerTouchesIt) {
  auto loaded = std::make_unique<AdapterMap>();
  CChunkAdapterGEV adapter(loaded->map.get());
  CChunkPort port(dynamic_cast<IPort*>(loaded->map->GetNode("GuidPort")));
  Bytes buffer = GevTimestampCounterBuffer(1, 2);
  adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
  // Destroys the map and its nodes while the adapter and the port still refer to them. The buffer
  // stays alive, so the calls below can go wrong only by using the nodes.
  loaded.reset();
  // Under the sanitizers a touch of the destroyed nodes is a report.
  adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
  adapter.DetachBuffer();
  port.InvalidateNode();
  port.DetachPort();
}

TEST(ChunkPort, AttachesOnlyToChunkPortNodes) {
  AdapterMap loaded;
  Loaded pChunk(
      "<Integer Name=\"Id\"><Value>0x12345678</Value></Integer>"
      "<Port Name=\"P\"><pChunkID>Id</pChunkID></Port>");
  // Ports qualify by having a chunk ID, written directly as 4 or 16 bytes or taken from another
  // node through pChunkID. The device port and the event port have none, the memory port is not a
  // node, and null is refused without an error. In those cases AttachPort returns false and the ID
  // length stays 0.
  struct Case {
    IPort* port;
    bool chunkPort;
    int idLength;
  };
  const Case cases[] = {
      {dynamic_cast<IPort*>(loaded.map->GetNode("TimestampPort")), true, 4},
      {dynamic_cast<IPort*>(loaded.map->GetNode("GuidPort")), true, 16},
      {dynamic_cast<IPort*>(pChunk.map->GetNode("P")), true, 4},
      {dynamic_cast<IPort*>(loaded.map->GetNode("Device")), false, 0},
      {dynamic_cast<IPort*>(loaded.map->GetNode("ExposureEndPort")), false, 0},
      {&loaded.port, false, 0},
      {nullptr, false, 0},
  };
  for (const Case& c : cases) {
    CChunkPort port;
    EXPECT_EQ(port.AttachPort(c.port), c.chunkPort);
    EXPECT_EQ(port.GetChunkIDLength(), c.idLength);
  }
  CChunkPort port(dynamic_cast<IPort*>(pChunk.map->GetNode("P")));
  EXPECT_TRUE(port.CheckChunkID(uint64_t{0x12345678}));
}

// IDs are compared by value, most significant byte first. Leading zero bytes change nothing, but a
// zero byte at the end multiplies the number by 256 and makes it a different ID. A null ID equals
// nothing.
TEST(ChunkPort, ComparesIdsAsNumbers) {
  AdapterMap loaded;
  CChunkPort port(dynamic_cast<IPort*>(loaded.map->GetNode("TimestampPort")));
  struct Case {
    Bytes id;
    bool equal;
  };
  const Case cases[] = {
      {{0xC9, 0x16, 0x13, 0xDB}, true},  {{0x00, 0x00, 0xC9, 0x16, 0x13, 0xDB}, true},
      {{0xC9, 0x16, 0x13}, false},       {{0xC9, 0x16, 0x13, 0xDB, 0x00}, false},
      {{0xC9, 0x16, 0x13, 0xDC}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(port.CheckChunkID(c.id.data(), static_cast<int>(c.id.size())), c.equal);
  EXPECT_TRUE(port.CheckChunkID(uint64_t{kTimestampChunkId}));
  EXPECT_FALSE(port.CheckChunkID(uint64_t{kCounterChunkId}));
  EXPECT_FALSE(port.CheckChunkID(nullptr, 4));
}

TEST(ChunkPort, ServesTheAttachedChunkWithinItsBounds) {
  AdapterMap loaded;
  CChunkPort port(dynamic_cast<IPort*>(loaded.map->GetNode("TimestampPort")));
  // The chunk is bytes 1 to 8, which read as the big-endian number 7. The bytes at 0 and 9 lie
  // outside it, and the FF at the end would reveal a write that goes too far.
  Bytes buffer = {0, 0, 0, 0, 0, 0, 0, 0, 7, 0xFF};
  EXPECT_EQ(port.GetAccessMode(), NA);
  port.AttachChunk(buffer.data(), 1, 8, false);
  EXPECT_EQ(loaded.Value("ChunkTimestamp"), 7);
  uint8_t bytes[2] = {};
  // Addresses count from the start of the chunk, not of the buffer. Two bytes at 7 would need
  // addresses 7 and 8, but the last one in an 8-byte chunk is 7.
  EXPECT_EQ(CodeOf([&] { port.Read(bytes, 7, 2); }), Code(GENICAM_ERR_OUT_OF_RANGE));
  EXPECT_EQ(CodeOf([&] { port.Read(bytes, -1, 1); }), Code(GENICAM_ERR_OUT_OF_RANGE));
  // Addresses 6 and 7 are the last two of the chunk and fall on buffer bytes 7 and 8. The write
  // reaches the caller's own buffer: the 7 becomes 0 while the FF behind it stays.
  port.Write(bytes, 6, 2);
  EXPECT_EQ(buffer[8], 0);
  EXPECT_EQ(buffer[9], 0xFF);
  EXPECT_EQ(CodeOf([&] { port.AttachChunk(nullptr, 0, 1, false); }), Code(KESTRAVON_ERR_INVALID_BUFFER));
  EXPECT_EQ(CodeOf([&] { port.AttachChunk(buffer.data(), -1, 1, false); }), Code(KESTRAVON_ERR_INVALID_BUFFER));
  port.DetachChunk();
  // Without a chunk the port refuses the read with an access error, not a range error, although
  // address 0 was valid before.
  EXPECT_EQ(CodeOf([&] { port.Read(bytes, 0, 1); }), Code(GENICAM_ERR_ACCESS));
  EXPECT_EQ(loaded.Mode("ChunkTimestamp"), NA);
  // Detaching the port hands the node back, disconnected.
  port.DetachPort();
  EXPECT_EQ(port.GetChunkIDLength(), 0);
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
