// Event adapters and event ports over real GigE Vision and IIDC event
// messages: what the event features read, callbacks per event, and the
// refusal of messages that are not what their header says.

#include <Kestravon/GenApi/EventAdapter.h>
#include <Kestravon/GenApi/EventPort.h>

#include "AdapterFixture.h"

namespace Kestravon::GenApi::Testing {
namespace {

// The message is taken by value and is gone when the call returns. Whatever an event feature still
// reads afterwards must therefore have been kept on the library's side, not in the caller's
// buffer.
void Deliver(CEventAdapter& adapter, Bytes message) {
  // Exactly sized: a read past its end is a sanitizer report.
  adapter.DeliverMessage(message.data(), static_cast<uint32_t>(message.size()));
}

TEST(EventAdapter, GevEventsFeedTheEventFeaturesOfTheirPorts) {
  AdapterMap loaded;
  CEventAdapterGEV adapter(loaded.map.get());
  // Until an event has been delivered there is nothing to read, so the feature is not available
  // rather than zero.
  EXPECT_EQ(loaded.Mode("ExposureEndTimestamp"), NA);
  // Three events share one message. The checks below read nothing from the middle one, 0x0777; it
  // shows that such an event neither raises an error nor stops the temperature event behind it
  // from arriving.
  Deliver(adapter, GevEventMessage({{kExposureEndEventId, 2, 0x1234, 0x1122334455667788},
                                    {0x0777, 0, 0, 0},
                                    {kTemperatureEventId, 0, 0, 99, BigEndianBytes(85, 4)}}));
  EXPECT_EQ(loaded.Value("ExposureEndChannel"), 2);
  EXPECT_EQ(loaded.Value("ExposureEndFrameID"), 0x1234);
  EXPECT_EQ(loaded.Value("ExposureEndTimestamp"), 0x1122334455667788);
  EXPECT_EQ(loaded.Value("TemperatureTimestamp"), 99);
  EXPECT_EQ(loaded.Value("TemperatureValue"), 85);

  // An event-data message; the event stays readable until the next of its ID.
  Deliver(adapter, GevEventDataMessage({kTemperatureEventId, 0, 0, 100, BigEndianBytes(86, 4)}));
  // Only the port of the delivered ID moves on, from 85 to 86. The exposure-end port keeps the
  // event of the earlier message.
  EXPECT_EQ(loaded.Value("TemperatureValue"), 86);
  EXPECT_EQ(loaded.Value("ExposureEndTimestamp"), 0x1122334455667788);

  // With extended IDs the item is 24 bytes: the timestamp moves to 16.
  Deliver(adapter, GevEventMessage({{kExposureEndEventId, 1, 0x0102030405060708, 0xAB}}, true));
  // The feature still reads its fixed offset 8, where the 16-byte item has its timestamp. In the
  // 24-byte item the 64-bit frame ID lies there, so the feature gives 0x0102030405060708. The real
  // timestamp, 0xAB, is read through the port at offset 16 below.
  EXPECT_EQ(loaded.Value("ExposureEndTimestamp"), 0x0102030405060708);
  auto* port = dynamic_cast<IPort*>(loaded.map->GetNode("ExposureEndPort"));
  Bytes timestamp(8);
  port->Read(timestamp.data(), 16, 8);
  EXPECT_EQ(timestamp, BigEndianBytes(0xAB, 8));
  // Eight bytes from offset 20 would end at 28, past the 24-byte item. The port refuses the read
  // as a whole instead of returning the four bytes it has.
  EXPECT_EQ(CodeOf([&] { port->Read(timestamp.data(), 20, 8); }), Code(GENICAM_ERR_OUT_OF_RANGE));

  // Detaching also takes away the events already delivered, so a feature that was readable a
  // moment ago becomes not available.
  adapter.DetachNodeMap();
  EXPECT_EQ(loaded.Mode("ExposureEndTimestamp"), NA);
}

TEST(EventAdapter, EachEventFiresTheCallbacksOfItsFeatures) {
  AdapterMap loaded;
  CEventAdapterGEV adapter(loaded.map.get());
  // Records the feature's value at the moment of each callback, not just the number of calls. That
  // makes the order of attaching and notifying visible.
  struct Seen {
    const AdapterMap* loaded;
    std::vector<int64_t> timestamps;
    void OnChange(INode*) { timestamps.push_back(loaded->Value("ExposureEndTimestamp")); }
  } seen{&loaded, {}};
  CallCounter temperature;
  INode* node = loaded.map->GetNode("ExposureEndTimestamp");
  node->RegisterCallback(make_NodeCallback(node, seen, &Seen::OnChange));
  INode* other = loaded.map->GetNode("TemperatureValue");
  other->RegisterCallback(make_NodeCallback(other, temperature, &CallCounter::OnChange));
  Deliver(adapter, GevEventMessage({{kExposureEndEventId, 0, 1, 10}, {kExposureEndEventId, 0, 2, 20}}));
  // Each event must be attached and announced before the next is attached. If both were attached
  // first, the callbacks would see 20 twice and the 10 would be lost.
  EXPECT_EQ(seen.timestamps, (std::vector<int64_t>{10, 20}));
  // The message has no temperature event, so the callback on that port's feature must stay silent.
  EXPECT_EQ(temperature.calls, 0);
}

TEST(EventAdapter, ACallbackMayDeliverAnotherMessageMidway) {
  AdapterMap loaded;
  CEventAdapterGEV adapter(loaded.map.get());
  // The nested message carries more events than the outer one.
  Bytes payload;
  // Event i carries i as both timestamp and value, so a final reading of 40 proves that the nested
  // message was worked through to its last event.
  for (uint64_t i = 1; i <= 40; ++i)
    Append(payload, GevEventItem({kTemperatureEventId, 0, 0, i, BigEndianBytes(i, 4)}, false, true));
  Bytes nested = GvcpCommand(kGevEventCommand, payload, false);
  // Delivers the nested message from inside the outer one's callback, using the same adapter.
  struct Forwarder {
    CEventAdapter* adapter;
    Bytes* message;
    std::vector<int64_t> timestamps;
    const AdapterMap* loaded;
    void OnChange(INode*) {
      timestamps.push_back(loaded->Value("ExposureEndTimestamp"));
      // Only the first callback forwards. The outer message's second event fires the callback
      // again, and by then the size is 2, so the nested message is delivered once.
      if (timestamps.size() == 1) Deliver(*adapter, *message);
    }
  } forwarder{&adapter, &nested, {}, &loaded};
  INode* node = loaded.map->GetNode("ExposureEndTimestamp");
  node->RegisterCallback(make_NodeCallback(node, forwarder, &Forwarder::OnChange));
  Deliver(adapter, GevEventMessage({{kExposureEndEventId, 0, 1, 10}, {kExposureEndEventId, 0, 2, 20}}));
  // The 20 must survive the nested delivery. An adapter that kept its position or event list in
  // state shared between calls would lose the outer message's second event here.
  EXPECT_EQ(forwarder.timestamps, (std::vector<int64_t>{10, 20}));
  EXPECT_EQ(loaded.Value("TemperatureValue"), 40);
}

// One refused message: a label for the failure trace, the raw bytes, and the exact error text
// expected.
struct BadMessage {
  const char* what;
  Bytes bytes;
  const char* message;
};

// Most cases start from one good message of 24 bytes, an 8-byte header and a 16-byte event, and
// spoil one thing. Byte 0 is the key, byte 5 the low byte of the payload length and byte 9 the low
// byte of the first event's size.
std::vector<BadMessage> BadMessages() {
  const Bytes event = GevEventMessage({{kExposureEndEventId, 0, 1, 10}});
  Bytes wrongKey = event;
  wrongKey[0] = 0x43;
  Bytes longHeader = event;
  longHeader[5] += 1;  // one payload byte more than follows
  // The event loses its last byte and gets a fresh header. The header then agrees with the 15
  // bytes that follow, so the refusal has to come from the event check and not from the length
  // check.
  Bytes cut = GvcpCommand(kGevEventCommand, Bytes(event.begin() + 8, event.end() - 1), false);
  Bytes secondCut = event;
  Append(secondCut, Bytes(8, 0));
  // The header length grows with the payload, from 16 to 24, so that parsing gets past the first
  // event and finds only 8 bytes at offset 16.
  secondCut[5] += 8;
  Bytes smallSize = event;
  smallSize[9] = 15;
  Bytes largeSize = event;
  largeSize[9] = 17;
  // The same 16 bytes, now flagged as having extended IDs, where an item takes 24.
  Bytes extendedCut = GvcpCommand(kGevEventCommand, Bytes(event.begin() + 8, event.end()), true);
  return {
      {"empty", {}, "GigE Vision event message: 0 bytes are shorter than the 8-byte header"},
      {"shorter than the header", Bytes(event.begin(), event.begin() + 7),
       "GigE Vision event message: 7 bytes are shorter than the 8-byte header"},
      {"wrong key", wrongKey, "GigE Vision event message: the key is 0x43, not 0x42"},
      {"payload past the end", longHeader,
       "GigE Vision event message: the header gives 17 payload bytes, but only 16 follow it"},
      {"other command", GvcpCommand(0x0080, Bytes(16, 0), false),
       "GigE Vision event message: command 0x0080 is no event message"},
      {"no event", GvcpCommand(kGevEventCommand, {}, false),
       "GigE Vision event message: the event message carries no event"},
      {"event cut short", cut, "GigE Vision event message: the event at payload offset 0 is cut short: 15 of 16 bytes"},
      {"second event cut short", secondCut,
       "GigE Vision event message: the event at payload offset 16 is cut short: 8 of 16 bytes"},
      {"size below the item", smallSize,
       "GigE Vision event message: the event at payload offset 0 gives a size of 15 bytes, outside 16 to the 16 "
       "bytes left"},
      {"size past the payload", largeSize,
       "GigE Vision event message: the event at payload offset 0 gives a size of 17 bytes, outside 16 to the 16 "
       "bytes left"},
      {"extended item cut short", extendedCut,
       "GigE Vision event message: the event at payload offset 0 is cut short: 16 of 24 bytes"},
      {"event data without its event", GvcpCommand(kGevEventDataCommand, Bytes(12, 0), false),
       "GigE Vision event message: the event data message carries 12 bytes, fewer than the 16-byte event it needs"},
  };
}

TEST(EventAdapter, MalformedGevMessagesAreRefusedWithNothingAttached) {
  AdapterMap loaded;
  CEventAdapterGEV adapter(loaded.map.get());
  // A good event comes first, so the feature is readable and each refusal below has a state it
  // must leave alone.
  Deliver(adapter, GevEventMessage({{kExposureEndEventId, 0, 1, 10}}));
  for (const BadMessage& c : BadMessages()) {
    SCOPED_TRACE(c.what);
    // An exposure-end event with another timestamp leads each bad message.
    Bytes bytes = c.bytes;
    const Kestravon::Exception failure = RaisedBy<Kestravon::Exception>([&] { Deliver(adapter, bytes); });
    EXPECT_EQ(failure.GetError(), Code(KESTRAVON_ERR_INVALID_BUFFER));
    // The whole text is compared, so the offsets and byte counts in the messages are part of what
    // is tested.
    EXPECT_EQ(std::string(failure.GetErrorMessage()), c.message);
    EXPECT_EQ(loaded.Value("ExposureEndTimestamp"), 10);
  }
  // A null pointer with a non-zero size is refused with an error, not read.
  EXPECT_EQ(CodeOf([&] { adapter.DeliverMessage(nullptr, 16); }), Code(KESTRAVON_ERR_INVALID_BUFFER));
}

TEST(EventAdapter, IidcEventsCarryTheirDataBeforeAGuidTrailer) {
  AdapterMap loaded;
  CEventAdapter1394 adapter(loaded.map.get());
  // The GUID in each trailer chooses the port. The event chunk is followed by a timestamp chunk,
  // so the adapter has to step over the last chunk to reach it.
  Deliver(adapter,
          IidcChunkBuffer({{kIidcEventGuid, BigEndianBytes(0x0BADCAFE, 4)}, {kIidcTimestampGuid, Bytes(4, 1)}}));
  EXPECT_EQ(loaded.Value("IidcEventValue"), 0x0BADCAFE);
  Bytes broken = IidcChunkBuffer({{kIidcEventGuid, BigEndianBytes(7, 4)}});
  // Trailers are found from the end of the buffer. With one byte gone, the trailer seems to start
  // at offset 3 instead of 4, and the length is read from shifted bytes: 268435456 is 0x10000000.
  // The complement check catches this.
  broken.pop_back();
  const Kestravon::Exception failure = RaisedBy<Kestravon::Exception>([&] { Deliver(adapter, broken); });
  EXPECT_EQ(failure.GetError(), Code(KESTRAVON_ERR_INVALID_BUFFER));
  EXPECT_EQ(std::string(failure.GetErrorMessage()),
            "IIDC event message: The IIDC chunk trailer at offset 3 gives a length of 268435456 bytes without its "
            "complement");
  EXPECT_EQ(loaded.Value("IidcEventValue"), 0x0BADCAFE);
}

// A default-constructed adapter has no ports to feed. It accepts a good message without effect but
// still refuses one of 4 bytes, which is shorter than the header.
TEST(EventAdapter, WithoutANodeMapMessagesAreCheckedOnly) {
  CEventAdapterGEV adapter;
  Deliver(adapter, GevEventMessage({{kExposureEndEventId, 0, 1, 10}}));
  EXPECT_EQ(CodeOf([&] { Deliver(adapter, Bytes(4, 0x42)); }), Code(KESTRAVON_ERR_INVALID_BUFFER));
  EXPECT_EQ(CodeOf([&] { adapter.AttachNodeMap(nullptr); }), Code(GENICAM_ERR_INVALID_ARGUMENT));
}

TEST(EventAdapter, AnAdapterOutlivingItsNodeMapNoLongerTouchesIt) {
  auto loaded = std::make_unique<AdapterMap>();
  CEventAdapterGEV adapter(loaded->map.get());
  CEventPort port(loaded->map->GetNode("TemperaturePort"));
  // The map goes first, while the adapter and the port still exist. The calls below, and both
  // destructors, must cope with nodes that are gone.
  loaded.reset();
  Deliver(adapter, GevEventMessage({{kExposureEndEventId, 0, 1, 10}}));
  port.AttachEvent(nullptr, 0);
  port.DetachNode();
}

TEST(EventPort, AttachesOnlyToEventPortNodes) {
  AdapterMap loaded;
  struct Case {
    const char* node;
    bool eventPort;
    int idLength;
  };
  const Case cases[] = {{"ExposureEndPort", true, 2},
                        {"IidcEventPort", true, 16},
                        {"TimestampPort", false, 0},
                        {"ExposureEndTimestamp", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    CEventPort port;
    // Attaching to another kind of node is reported by the return value, not by an exception, and
    // leaves the port with an ID length of 0.
    EXPECT_EQ(port.AttachNode(loaded.map->GetNode(c.node)), c.eventPort);
    EXPECT_EQ(port.GetEventIDLength(), c.idLength);
  }
  CEventPort port(loaded.map->GetNode("ExposureEndPort"));
  EXPECT_TRUE(port.CheckEventID(uint64_t{4}));
  // The same ID, 4, as big-endian bytes. The length has to match too: the first byte alone is no
  // match for a two-byte ID.
  const uint8_t id[] = {0x00, 0x04};
  EXPECT_TRUE(port.CheckEventID(id, 2));
  EXPECT_FALSE(port.CheckEventID(id, 1));
}

TEST(EventPort, KeepsACopyOfItsEventReadOnly) {
  AdapterMap loaded;
  CEventPort port(loaded.map->GetNode("TemperaturePort"));
  EXPECT_EQ(port.GetAccessMode(), NA);
  {
    // The buffer lives only in this inner block. The 33 read after it can come only from the
    // port's own copy.
    Bytes data = GevEventItem({kTemperatureEventId, 0, 0, 5, BigEndianBytes(33, 4)}, false, false);
    port.AttachEvent(data.data(), static_cast<int64_t>(data.size()));
  }
  EXPECT_EQ(port.GetAccessMode(), RO);
  EXPECT_EQ(loaded.Value("TemperatureValue"), 33);
  uint8_t byte = 0;
  // An attached event is read-only, so a write fails even at an offset that exists.
  EXPECT_EQ(CodeOf([&] { port.Write(&byte, 0, 1); }), Code(GENICAM_ERR_ACCESS));
  EXPECT_EQ(CodeOf([&] { port.AttachEvent(&byte, -1); }), Code(KESTRAVON_ERR_INVALID_BUFFER));
  port.DetachEvent();
  EXPECT_EQ(loaded.Mode("TemperatureValue"), NA);
  // Without an event, a direct read through the port raises an access error, matching the
  // features' NA mode.
  EXPECT_EQ(CodeOf([&] { port.Read(&byte, 0, 1); }), Code(GENICAM_ERR_ACCESS));
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
