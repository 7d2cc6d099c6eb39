/*
 * Attaches chunk buffers to a node map and reads the results back through the map's integer
 * features, first through chunk adapters and then through a single ChunkPort. The adapter tests
 * cover the ready-made GEV and IIDC adapters, and an application subclass that is called through
 * its native handle. Each test gets its own map from AdapterMap, so it may dispose or detach that
 * map without affecting another test. Many checks concern lifetime: which error a call raises
 * depends on whether the attached object or the adapter or port itself was disposed.
 */
#include <Kestravon/GenApi/ChunkAdapter.h>
#include <Kestravon/GenApi/ChunkPort.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "AdapterFixture.h"
#include "XmlFixture.h"

namespace KestravonTest {
namespace {

// An application adapter that records what the native side hands it.
class RecordingAdapter : public ChunkAdapter {
 public:
  // All three overrides append here, so the order of the entries shows which calls arrived and
  // with what length.
  std::vector<int32_t> lengths;
  // Left empty, it does nothing. When set, it runs after the length is recorded and throws out of
  // the callback; the overload with statistics does not run it.
  std::function<void()> fail;
  bool CheckChunkLayout(void*, int32_t length) override {
    lengths.push_back(length);
    if (fail) fail();
    // Accepting 5 alone lets a true result prove which length arrived.
    return length == 5;
  }
  void AttachChunk(void*, int32_t length) override {
    lengths.push_back(length);
    if (fail) fail();
  }
  void AttachChunk(void*, int32_t length, int32_t& numChunkPorts, int32_t& numChunks,
                   int32_t& numAttachedChunks) override {
    lengths.push_back(length);
    // Three different values, so that counters passed back in the wrong order would show.
    numChunkPorts = 7;
    numChunks = 8;
    numAttachedChunks = 9;
  }
  using ChunkAdapter::ChunkPorts;
};

// Makes ChunkPorts callable from a test body on a GEV adapter. The inherited constructors allow it
// to be built over a map, and without arguments it starts with no map attached.
class OpenGevAdapter : public GEVChunkAdapter {
 public:
  using ChunkAdapter::ChunkPorts;
  using GEVChunkAdapter::GEVChunkAdapter;
};

class ChunkAdapters : public AdapterMap {};

TEST_F(ChunkAdapters, ReadyMadeAdaptersFeedTheChunkFeatures) {
  const auto gev = std::make_shared<GEVChunkAdapter>(map);
  // The timestamp has eight different bytes, so a wrong byte order or a cut value cannot pass for
  // the right one.
  Bytes buffer = GevTimestampCounterBuffer(0x0102030405060708, 77);
  EXPECT_TRUE(gev->CheckChunkLayout(buffer.data(), static_cast<int32_t>(buffer.size())));
  int32_t ports = 0, chunks = 0, attached = 0;
  gev->AttachChunk(buffer.data(), static_cast<int32_t>(buffer.size()), ports, chunks, attached);
  // Two of three chunks are attached: a chunk that no port takes is counted and is not an error.
  EXPECT_EQ((std::vector<int32_t>{3, 3, 2}), (std::vector<int32_t>{ports, chunks, attached}));
  EXPECT_EQ(0x0102030405060708, Value("ChunkTimestamp"));
  EXPECT_EQ(77, Value("ChunkCounter"));
  gev->DetachChunk();
  EXPECT_FALSE(Readable("ChunkTimestamp"));

  const auto iidc = std::make_shared<IIDCChunkAdapter>(map);
  Bytes iidcBuffer = IidcChunkBuffer({{kIidcTimestampGuid, BigEndianBytes(42, 8)}});
  // The GEV buffer is the counterexample here: the IIDC check must answer false for it, not throw.
  EXPECT_FALSE(iidc->CheckChunkLayout(buffer.data(), static_cast<int32_t>(buffer.size())));
  iidc->AttachChunk(iidcBuffer.data(), static_cast<int32_t>(iidcBuffer.size()));
  EXPECT_EQ(42, Value("ChunkGuidTimestamp"));
}

TEST_F(ChunkAdapters, ABufferWhoseChunksDoNotAddUpIsANativeFailure) {
  const auto gev = std::make_shared<GEVChunkAdapter>(map);
  Bytes buffer = GevTimestampCounterBuffer(1, 2);
  gev->AttachChunk(buffer.data(), static_cast<int32_t>(buffer.size()));
  buffer.erase(buffer.begin());
  // The lambda reads buffer.size() when it runs, so the length passed already matches the
  // shortened buffer. The failure therefore comes from the contents, which have moved by one byte,
  // and not from a length that overruns the data.
  const KestravonException e =
      RaisedBy<KestravonException>([&] { gev->AttachChunk(buffer.data(), static_cast<int32_t>(buffer.size())); });
  EXPECT_EQ(Error::KESTRAVON_ERR_PARSING_CHUNK_DATA, e.ErrorCode());
  // The failed attach also ends the earlier successful one: the counter was attached before and is
  // not readable now.
  EXPECT_FALSE(Readable("ChunkCounter"));
  EXPECT_EQ(Error::KESTRAVON_ERR_INVALID_BUFFER,
            RaisedBy<KestravonException>([&] { gev->AttachChunk(buffer.data(), -1); }).ErrorCode());
}

TEST_F(ChunkAdapters, StatusChecksNameWhatIsMissing) {
  const auto gev = std::make_shared<OpenGevAdapter>(map);
  Bytes buffer = GevTimestampCounterBuffer(1, 2);
  const auto size = static_cast<int32_t>(buffer.size());
  // The calls are stored, not made, and capture by reference. The same six can then run in two
  // states, first with only the map disposed and then with the adapter disposed too.
  const std::vector<std::function<void()>> checked = {
      [&] { gev->AttachNodeMap(map); },
      [&] { gev->DetachNodeMap(); },
      [&] { gev->CheckChunkLayout(buffer.data(), size); },
      [&] { gev->AttachChunk(buffer.data(), size); },
      [&] { gev->DetachChunk(); },
      [&] { gev->ChunkPorts(); },
  };
  // The attached map disposed first, then the adapter itself.
  map->Dispose();
  for (const auto& call : checked)
    EXPECT_EQ("Attached NodeMap has been disposed", MessageOf<Runtime::InvalidOperationException>(call));
  gev->Dispose();
  // The second call checks that disposing twice is harmless.
  gev->Dispose();
  EXPECT_EQ(nullptr, gev->Handle());
  // The map is still disposed here, so the new message shows that the adapter's own state is
  // checked before the map's.
  for (const auto& call : checked)
    EXPECT_EQ("Native chunk adapter not available", MessageOf<Base::RuntimeException>(call));
}

TEST_F(ChunkAdapters, ADetachedOrReloadedMapNoLongerCountsAsAttached) {
  const auto gev = std::make_shared<GEVChunkAdapter>(map);
  // Detaching first makes the adapter forget the map, so disposing the map afterwards no longer
  // blocks DetachChunk.
  gev->DetachNodeMap();
  map->Dispose();
  EXPECT_NO_THROW(gev->DetachChunk());
  const auto other = std::make_shared<KestravonNET::GenApi::NodeMap>();
  other->LoadXMLFromString(AdapterDescription());
  gev->AttachNodeMap(other);
  // Clearing the handle of a map that is still attached is reported in the same words as disposing
  // it.
  other->Handle(nullptr);
  EXPECT_EQ("Attached NodeMap has been disposed",
            MessageOf<Runtime::InvalidOperationException>([&] { gev->DetachChunk(); }));
  EXPECT_THROW(std::make_shared<GEVChunkAdapter>(std::shared_ptr<INodeMap>()), Runtime::NullReferenceException);
}

TEST_F(ChunkAdapters, ChunkPortsAreForApplicationAdaptersOnly) {
  const auto mine = std::make_shared<RecordingAdapter>();
  EXPECT_TRUE(mine->ChunkPorts().empty());
  mine->AttachNodeMap(map);
  EXPECT_TRUE(mine->ChunkPorts().empty());
  // No map is attached, so the error comes from the kind of adapter and not from the state of a
  // map.
  const auto gev = std::make_shared<OpenGevAdapter>();
  EXPECT_EQ("This is not a managed ChunkAdapter",
            MessageOf<Runtime::InvalidOperationException>([&] { gev->ChunkPorts(); }));
}

TEST_F(ChunkAdapters, TheNativeSideReachesAnApplicationAdapter) {
  const auto mine = std::make_shared<RecordingAdapter>();
  // From here on the test plays the native caller: each call on this object has to arrive in the
  // matching override of the RecordingAdapter.
  auto* native = dynamic_cast<Kestravon::GenApi::CChunkAdapter*>(mine->Handle());
  ASSERT_NE(nullptr, native);
  uint8_t byte = 0;
  // The 64-bit length arrives cut to 32 bits.
  EXPECT_TRUE(native->CheckBufferLayout(&byte, 0x100000005));
  native->AttachBuffer(&byte, 6);
  Kestravon::GenApi::AttachStatistics_t statistics;
  native->AttachBuffer(&byte, 7, &statistics);
  EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), mine->lengths);
  EXPECT_EQ((std::vector<int32_t>{7, 8, 9}),
            (std::vector<int32_t>{statistics.NumChunkPorts, statistics.NumChunks, statistics.NumAttachedChunks}));

  // One way for a callback to fail and the native exception expected from it. The check flag
  // selects CheckBufferLayout over AttachBuffer.
  struct Case {
    const char* what;
    std::function<void()> fail;
    bool check;
    Kestravon::Error code;
    const char* message;
    int32_t line;
  };
  // An object-layer exception that wraps a native one. Its error code must survive the way back,
  // while the message arrives with a prefix and a bracketed number around "io".
  const auto ioFailure = [] {
    throw KestravonException(Kestravon::Exception(1, "x", "f", "d", "t", "io", Kestravon::KESTRAVON_ERR_IO));
  };
  const Case cases[] = {
      {.what = "check, object-layer exception",
       .fail = ioFailure,
       .check = true,
       .code = Kestravon::KESTRAVON_ERR_IO,
       .message = "Kestravon: io [-1010]",
       .line = 36},
      {.what = "attach, object-layer exception",
       .fail = ioFailure,
       .check = false,
       .code = Kestravon::KESTRAVON_ERR_IO,
       .message = "Kestravon: io [-1010]",
       .line = 47},
      {.what = "attach, anything else",
       .fail = [] { throw std::runtime_error("x"); },
       .check = false,
       .code = Kestravon::KESTRAVON_ERR_ERROR,
       .message = "Unknown error in managed code",
       .line = 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mine->fail = c.fail;
    // Whatever the callback throws, the native caller must see a Kestravon::Exception, even for a
    // plain std::runtime_error.
    const Kestravon::Exception e = RaisedBy<Kestravon::Exception>([&] {
      if (c.check) {
        native->CheckBufferLayout(&byte, 1);
      } else {
        native->AttachBuffer(&byte, 1);
      }
    });
    EXPECT_EQ(c.code, e.GetError());
    EXPECT_STREQ(c.message, e.GetErrorMessage());
    EXPECT_STREQ("DarOzaZuv\\NativeChunkAdapter", e.GetFileName());
    // The line depends on the callback and not on the exception: both attach cases expect 47, the
    // check case 36.
    EXPECT_EQ(c.line, e.GetLineNumber());
  }
}

TEST_F(ChunkAdapters, AnApplicationAdapterNeedsASharedOwnerToBeCalled) {
  // A local object has no shared_ptr owner, so Handle() throws. The other tests create this
  // adapter with make_shared for that reason.
  RecordingAdapter unowned;
  EXPECT_THROW(unowned.Handle(), Runtime::InvalidOperationException);
}

class ChunkPorts : public AdapterMap {};

TEST_F(ChunkPorts, AChunkPortOfItsOwnAnswersUntilDisposed) {
  const auto port = std::make_shared<ChunkPort>();
  // A port that was never attached answers 0 and does not throw; only disposal turns the same call
  // into an error.
  EXPECT_EQ(0, port->ChunkIDLength());
  EXPECT_NE(nullptr, dynamic_cast<Kestravon::GenApi::CChunkPort*>(port->Handle()));
  port->Dispose();
  EXPECT_EQ(nullptr, port->Handle());
  const std::vector<std::function<void()>> checked = {
      [&] { port->ChunkIDLength(); }, [&] { port->AttachPort(PortNamed("TimestampPort")); },
      [&] { port->DetachPort(); },    [&] { port->DetachChunk(); },
      [&] { port->Invalidate(); },
  };
  for (const auto& call : checked)
    EXPECT_EQ("Native chunk port not available", MessageOf<Base::RuntimeException>(call));
}

TEST_F(ChunkPorts, AttachedToAPortNodeItServesTheChunkFeature) {
  const auto port = std::make_shared<ChunkPort>(PortNamed("TimestampPort"));
  EXPECT_EQ(4, port->ChunkIDLength());
  EXPECT_TRUE(port->CheckChunkID({0xC9, 0x16, 0x13, 0xDB}));
  // A shorter ID that matches the first byte is a mismatch and gives false, whereas an empty one
  // is a bad argument and throws.
  EXPECT_FALSE(port->CheckChunkID({0xC9}));
  EXPECT_EQ("Invalid buffer (Parameter 'chunkID')",
            MessageOf<Runtime::ArgumentException>([&] { port->CheckChunkID({}); }));
  // Eight bytes, seven zeros and then 0x55 at index 7. Reading two bytes at address 6 below
  // therefore gives 0 and 0x55.
  Bytes chunk = BigEndianBytes(0x55, 8);
  port->AttachChunk(chunk.data(), 0, 8);
  EXPECT_EQ(0x55, Value("ChunkTimestamp"));
  std::vector<uint8_t> bytes(2);
  port->Read(int64_t{6}, bytes);
  EXPECT_EQ((std::vector<uint8_t>{0, 0x55}), bytes);
  std::vector<uint8_t> none;
  EXPECT_EQ("Invalid buffer (Parameter 'buffer')",
            MessageOf<Runtime::ArgumentException>([&] { port->Read(int64_t{0}, none); }));
  // Two bytes from address 7 would end at 9, one past the 8-byte chunk.
  EXPECT_EQ(Error::GENICAM_ERR_OUT_OF_RANGE,
            RaisedBy<KestravonException>([&] { port->Read(bytes.data(), 7, 2); }).ErrorCode());
  Bytes copy = chunk;
  copy[7] = 0x66;
  // UpdateChunk takes no length, so the new buffer must be laid out like the attached one. Index 7
  // holds the lowest byte, which is why the feature now reads 0x66.
  port->UpdateChunk(copy.data());
  EXPECT_EQ(0x66, Value("ChunkTimestamp"));
  port->DetachChunk();
  EXPECT_FALSE(Readable("ChunkTimestamp"));
  EXPECT_FALSE(port->AttachPort(PortNamed("Device")));
}

TEST_F(ChunkPorts, APortDisposedAfterAttachingStopsTheChunkPort) {
  // A port object over the port node, as Port::FromHandle makes it.
  const std::shared_ptr<Port> wrapper = Port::FromHandle(PortNamed("TimestampPort")->Handle());
  const auto port = std::make_shared<ChunkPort>();
  EXPECT_TRUE(port->AttachPort(wrapper));
  EXPECT_EQ(4, port->ChunkIDLength());
  // Only the wrapper is disposed, the map and its node live on. The chunk port watches the object
  // it was given, so this alone stops it.
  wrapper->Dispose();
  EXPECT_EQ("Attached node has been disposed",
            MessageOf<Runtime::InvalidOperationException>([&] { port->ChunkIDLength(); }));
  // Detaching ends it.
  port->DetachPort();
  EXPECT_EQ(0, port->ChunkIDLength());
  // An application port is no chunk port node.
  EXPECT_FALSE(port->AttachPort(std::make_shared<MemoryPort>()));
}

TEST_F(ChunkPorts, FromHandleWrapsNativeChunkPortsOnly) {
  // Declared before the wrapper so that it outlives it. Being a local object, it must not be
  // deleted when the wrapper is disposed.
  Kestravon::GenApi::CChunkPort native;
  const auto wrapper = ChunkPort::FromHandle(&native);
  EXPECT_EQ(0, wrapper->ChunkIDLength());
  wrapper->Dispose();
  EXPECT_EQ("Native chunk port not available", MessageOf<Base::RuntimeException>([&] { wrapper->Invalidate(); }));
  // The handle is a valid port, but of another kind, so the cast is refused and no wrapper is
  // made.
  EXPECT_THROW(ChunkPort::FromHandle(PortNamed("Device")->Handle()), Runtime::InvalidCastException);
}

}  // namespace
}  // namespace KestravonTest
