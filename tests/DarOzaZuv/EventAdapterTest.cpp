/*
 * Drives the event wrappers against native objects and checks both directions: messages handed to
 * a ready-made adapter become readable values in the fixture's node map, and calls made on the
 * native object arrive in an application's adapter. Event ports are tested on their own, attached
 * to a node, and after the node's map has gone. The tables named checked hold lambdas that are
 * replayed against one object once it or its map has been disposed, so one exact error text is
 * pinned for a whole group of operations.
 */
#include <Kestravon/GenApi/EventAdapter.h>
#include <Kestravon/GenApi/EventPort.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "AdapterFixture.h"

namespace KestravonTest {
namespace {

// An application adapter that records what the native side hands it.
class RecordingAdapter : public EventAdapter {
 public:
  // Shared by both entries, so its order shows which call arrived first.
  std::vector<int32_t> lengths;
  // Runs after the length is stored, so a delivery that throws is still recorded. While it is
  // empty, deliveries succeed.
  std::function<void()> fail;
  // Overriding this overload hides the base's others from name lookup. The using-declaration below
  // brings back the vector form, which ends up here with the vector's size as length.
  void DeliverMessage(const void*, int32_t length) override {
    lengths.push_back(length);
    if (fail) fail();
  }
  using EventAdapter::DeliverMessage;
  using EventAdapter::EventPorts;
};

// Makes EventPorts callable from the tests and inherits the constructors, so the adapter can be
// built with or without a map.
class OpenGevAdapter : public GEVEventAdapter {
 public:
  using EventAdapter::EventPorts;
  using GEVEventAdapter::GEVEventAdapter;
};

class EventAdapters : public AdapterMap {};

TEST_F(EventAdapters, ReadyMadeAdaptersFeedTheEventFeatures) {
  const auto gev = std::make_shared<GEVEventAdapter>(map);
  // Without a delivered message the feature has no data to read.
  EXPECT_FALSE(Readable("ExposureEndTimestamp"));
  // The third field of the item comes out as the frame ID and the fourth as the timestamp.
  gev->DeliverMessage(GevEventMessage({{kExposureEndEventId, 1, 0x22, 0x1122334455667788}}));
  EXPECT_EQ(0x1122334455667788, Value("ExposureEndTimestamp"));
  EXPECT_EQ(0x22, Value("ExposureEndFrameID"));
  // Here the value travels as payload: 61 is packed into four big-endian bytes and read back as
  // 61. This delivery also takes the pointer and length overload.
  const Bytes data = GevEventDataMessage({kTemperatureEventId, 0, 0, 5, BigEndianBytes(61, 4)});
  gev->DeliverMessage(data.data(), static_cast<int32_t>(data.size()));
  EXPECT_EQ(61, Value("TemperatureValue"));

  const auto iidc = std::make_shared<IIDCEventAdapter>(map);
  iidc->DeliverMessage(IidcChunkBuffer({{kIidcEventGuid, BigEndianBytes(0x77, 4)}}));
  EXPECT_EQ(0x77, Value("IidcEventValue"));
}

TEST_F(EventAdapters, MessagesReachTheNativeParserWithTheirLength) {
  const auto gev = std::make_shared<GEVEventAdapter>(map);
  // Three bytes cannot hold the 8-byte header. The 3 in the native text proves that the length
  // crossed the wrapper unchanged.
  const KestravonException e = RaisedBy<KestravonException>([&] {
    gev->DeliverMessage(std::vector<uint8_t>{0x42, 0, 0xC0});
  });
  EXPECT_EQ(Error::KESTRAVON_ERR_INVALID_BUFFER, e.ErrorCode());
  EXPECT_EQ("GigE Vision event message: 3 bytes are shorter than the 8-byte header",
            std::get<std::string>(e.Data().Get("Native.ErrorMessage")));
  // An empty vector is an argument error, not a KestravonException carrying a native failure.
  EXPECT_EQ("Invalid buffer (Parameter 'message')",
            MessageOf<Runtime::ArgumentException>([&] { gev->DeliverMessage(std::vector<uint8_t>{}); }));
  // The pointer is valid, so only the negative length can cause the refusal.
  uint8_t byte = 0;
  EXPECT_EQ("The message length must not be negative (Parameter 'length')",
            MessageOf<Runtime::ArgumentException>([&] { gev->DeliverMessage(&byte, -1); }));
}

TEST_F(EventAdapters, StatusChecksNameWhatIsMissing) {
  const auto gev = std::make_shared<OpenGevAdapter>(map);
  const Bytes message = GevEventMessage({{kExposureEndEventId}});
  const std::vector<std::function<void()>> checked = {
      [&] { gev->AttachNodeMap(map); },
      [&] { gev->DetachNodeMap(); },
      [&] { gev->DeliverMessage(message); },
      [&] { gev->DeliverMessage(message.data(), static_cast<int32_t>(message.size())); },
      [&] { gev->EventPorts(); },
  };
  // This adapter words a disposed node map like a disposed node.
  map->Dispose();
  // The adapter itself is still alive here; only its map is gone.
  for (const auto& call : checked)
    EXPECT_EQ("Attached node has been disposed", MessageOf<Runtime::InvalidOperationException>(call));
  // Disposing twice must be harmless.
  gev->Dispose();
  gev->Dispose();
  EXPECT_EQ(nullptr, gev->Handle());
  // The map is still disposed as well, yet the text changes: the adapter's own missing handle is
  // reported ahead of the state of its map.
  for (const auto& call : checked)
    EXPECT_EQ("Native event adapter not available", MessageOf<Base::RuntimeException>(call));
}

TEST_F(EventAdapters, EventPortsAreForApplicationAdaptersOnly) {
  const auto mine = std::make_shared<RecordingAdapter>();
  mine->AttachNodeMap(map);
  EXPECT_TRUE(mine->EventPorts().empty());
  // No map is attached, and still the complaint is about the kind of adapter.
  const auto gev = std::make_shared<OpenGevAdapter>();
  EXPECT_EQ("This is not a managed EventAdapter",
            MessageOf<Runtime::InvalidOperationException>([&] { gev->EventPorts(); }));
}

TEST_F(EventAdapters, TheNativeSideReachesAnApplicationAdapter) {
  const auto mine = std::make_shared<RecordingAdapter>();
  // The handle is a native adapter object; calling it directly stands for a delivery that starts
  // on the native side.
  auto* native = dynamic_cast<Kestravon::GenApi::CEventAdapter*>(mine->Handle());
  ASSERT_NE(nullptr, native);
  const uint8_t bytes[3] = {1, 2, 3};
  // Three bytes enter through the native object and two through the wrapper, which gives {3, 2}.
  native->DeliverMessage(bytes, 3);
  mine->DeliverMessage(std::vector<uint8_t>{1, 2});
  EXPECT_EQ((std::vector<int32_t>{3, 2}), mine->lengths);
  // An exception of the application has to cross back into native code as a native exception. The
  // error code survives, while the reported source location is the bridge's own and not one of the
  // arguments given here.
  mine->fail = [] {
    throw KestravonException(Kestravon::Exception(1, "x", "f", "d", "t", "io", Kestravon::KESTRAVON_ERR_IO));
  };
  Kestravon::Exception e = RaisedBy<Kestravon::Exception>([&] { native->DeliverMessage(bytes, 3); });
  EXPECT_EQ(Kestravon::KESTRAVON_ERR_IO, e.GetError());
  EXPECT_STREQ("DarOzaZuv\\NativeEventAdapter", e.GetFileName());
  EXPECT_EQ(37, e.GetLineNumber());
  // An exception of a foreign type loses its text "x" and arrives with the general code and a
  // fixed message.
  mine->fail = [] { throw std::runtime_error("x"); };
  e = RaisedBy<Kestravon::Exception>([&] { native->DeliverMessage(bytes, 3); });
  EXPECT_EQ(Kestravon::KESTRAVON_ERR_ERROR, e.GetError());
  EXPECT_STREQ("Unknown error in managed code", e.GetErrorMessage());
  mine->Dispose();
  EXPECT_EQ(nullptr, mine->Handle());
}

class EventPorts : public AdapterMap {};

TEST_F(EventPorts, AnEventPortOfItsOwnAnswersUntilDisposed) {
  const auto port = std::make_shared<EventPort>();
  // With no node attached there is no event ID, so the length is 0 and nothing is raised.
  EXPECT_EQ(0, port->EventIDLength());
  port->Dispose();
  const std::vector<std::function<void()>> checked = {
      [&] { port->EventIDLength(); }, [&] { port->AttachNode((*map)["ExposureEndPort"]); },
      [&] { port->DetachNode(); },    [&] { port->DetachEvent(); },
      [&] { port->Invalidate(); },
  };
  // AttachNode is in the table too: a disposed port cannot be revived by giving it a node.
  for (const auto& call : checked)
    EXPECT_EQ("Native event port not available", MessageOf<Base::RuntimeException>(call));
}

TEST_F(EventPorts, AttachedToAPortNodeItServesTheEventFeatures) {
  const auto port = std::make_shared<EventPort>((*map)["TemperaturePort"]);
  EXPECT_EQ(2, port->EventIDLength());
  EXPECT_TRUE(port->CheckEventID({0x90, 0x05}));
  EXPECT_EQ("Invalid buffer (Parameter 'eventID')",
            MessageOf<Runtime::ArgumentException>([&] { port->CheckEventID({}); }));
  // The attached item feeds two features at once: its payload 19 and its timestamp 8.
  port->AttachEvent(GevEventItem({kTemperatureEventId, 0, 0, 8, BigEndianBytes(19, 4)}, false, false));
  EXPECT_EQ(19, Value("TemperatureValue"));
  EXPECT_EQ(8, Value("TemperatureTimestamp"));
  EXPECT_EQ("Invalid buffer (Parameter 'data')",
            MessageOf<Runtime::ArgumentException>([&] { port->AttachEvent(std::vector<uint8_t>{}); }));
  // Event data cannot be written through the port; the attempt surfaces as an access error.
  EXPECT_EQ(Error::GENICAM_ERR_ACCESS,
            RaisedBy<KestravonException>([&] { port->Write(int64_t{0}, std::vector<uint8_t>{1}); }).ErrorCode());
  // Detaching withdraws the data, so the value that read 19 becomes unreadable again.
  port->DetachEvent();
  EXPECT_FALSE(Readable("TemperatureValue"));
  // An unsuitable node is answered with false, not with an exception.
  EXPECT_FALSE(port->AttachNode((*map)["ChunkTimestamp"]));
}

TEST_F(EventPorts, ANodeWhoseMapIsDisposedStopsTheEventPort) {
  const auto port = std::make_shared<EventPort>((*map)["ExposureEndPort"]);
  // The port works first, so the failures below come from disposing the map alone.
  EXPECT_EQ(2, port->EventIDLength());
  map->Dispose();
  EXPECT_EQ("Attached node has been disposed",
            MessageOf<Runtime::InvalidOperationException>([&] { port->EventIDLength(); }));
  EXPECT_EQ("Attached node has been disposed",
            MessageOf<Runtime::InvalidOperationException>([&] { port->AttachEvent(std::vector<uint8_t>{1}); }));
  // A null node is refused during construction, so no port comes into being.
  EXPECT_THROW(std::make_shared<EventPort>(std::shared_ptr<INode>()), Runtime::NullReferenceException);
}

TEST_F(EventPorts, FromHandleWrapsNativeEventPortsOnly) {
  Kestravon::GenApi::CEventPort native;
  EXPECT_EQ(0, EventPort::FromHandle(&native)->EventIDLength());
  // This handle belongs to a native object of another type, so the wrapper's cast fails.
  EXPECT_THROW(EventPort::FromHandle(PortNamed("Device")->Handle()), Runtime::InvalidCastException);
}

}  // namespace
}  // namespace KestravonTest
