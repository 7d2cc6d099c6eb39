// The GigE Vision messages the Aravis producer reads and writes itself, the
// description file's name in its URL, and the choice of transports.
#include "producers/aravis/AravisProducer.h"
#include "producers/aravis/Gvcp.h"

#include <Kestravon/Exception.h>

#include <gtest/gtest.h>

namespace Kestravon::Aravis {
namespace {

using Bytes = std::vector<uint8_t>;

// Turns the outcome into a code that a table can compare. The parsed message is dropped, and an
// exception of another type escapes and fails the test.
Error ParseError(const Bytes& bytes) {
  try {
    ParseEventMessage(bytes.data(), bytes.size());
  } catch (const Exception& e) {
    return e.GetError();
  }
  return KESTRAVON_ERR_SUCCESS;
}

// A header (flags, command, payload length, request ID) and a payload.
Bytes Message(uint8_t flags, uint16_t command, uint16_t length, Bytes payload) {
  // The 16-bit fields go high byte first. The request ID is fixed at 0x1234, which the tests below
  // expect back.
  const uint8_t header[8] = {
      0x42, flags, uint8_t(command >> 8), uint8_t(command), uint8_t(length >> 8), uint8_t(length), 0x12, 0x34};
  // The length is the caller's and is not checked against the payload, so a case can declare 32
  // bytes and carry 16.
  payload.insert(payload.begin(), header, header + 8);
  return payload;
}

TEST(Gvcp, MalformedEventMessagesAreRefused) {
  const Bytes item(16, 0);
  struct Case {
    const char* label;
    Bytes bytes;
  };
  // A plain event takes 16 bytes, so 20 leave 4 over and 12 are too few. Flag 0x10 asks for
  // 24-byte items, which makes the otherwise good 16-byte item too short.
  const Case cases[] = {
      {"empty", {}},
      {"shorter than a header", {0x42, 0x01, 0x00, 0xC0}},
      {"no GVCP key",
       [&] {
         // Only the first byte is changed, so nothing else can cause the refusal.
         Bytes b = Message(0, 0x00C0, 16, item);
         b[0] = 0x24;
         return b;
       }()},
      {"no event command", Message(0, 0x0082, 16, item)},
      {"declares more than it has", Message(0, 0x00C0, 32, item)},
      {"no event", Message(0, 0x00C0, 0, {})},
      {"events cut short", Message(0, 0x00C0, 20, Bytes(20, 0))},
      {"event data without its event", Message(0, 0x00C2, 12, Bytes(12, 0))},
      {"extended IDs in a short item", Message(0x10, 0x00C0, 16, item)},
  };
  for (const Case& c : cases) EXPECT_EQ(KESTRAVON_ERR_INVALID_BUFFER, ParseError(c.bytes)) << c.label;
}

TEST(Gvcp, EachEventComesWithAMessageOfItsOwn) {
  // Two extended-ID events (24 bytes: event ID at 2, block ID at 8, timestamp at 16).
  Bytes payload(48, 0);
  // Fields are big-endian. Byte 23 is the lowest of the first timestamp, giving 5; byte 22 of the
  // second item is one place higher, giving 256.
  payload[2] = 0x90, payload[3] = 0x01, payload[23] = 5;
  payload[24 + 2] = 0x90, payload[24 + 3] = 0x02, payload[24 + 22] = 1;
  // 56 is the 8-byte header plus two items of 24. The datagram is a temporary gone after this
  // statement, so the checks below also need the result to own its bytes.
  const EventMessage message = ParseEventMessage(Message(0x11, 0x00C0, 48, payload).data(), 56);
  EXPECT_EQ(0x1234, message.requestId);
  EXPECT_TRUE(message.acknowledge);
  ASSERT_EQ(2u, message.events.size());
  EXPECT_EQ(0x9001u, message.events[0].eventId);
  EXPECT_EQ(5u, message.events[0].timestamp);
  EXPECT_EQ(0x9002u, message.events[1].eventId);
  EXPECT_EQ(256u, message.events[1].timestamp);
  // The second event is wrapped again with the same flags and request ID, but with the length of
  // one item, 24 instead of 48.
  EXPECT_EQ(Message(0x11, 0x00C0, 24, Bytes(payload.begin() + 24, payload.end())), message.events[1].message);
  EXPECT_TRUE(message.events[1].payload.empty());

  // EVENTDATA_CMD: one event and its data; bytes past the declared length are not the message's.
  Bytes data(16, 0);
  data[3] = 0x07;
  data.insert(data.end(), {1, 2, 3});
  // 19 is the 16-byte event plus its 3 data bytes, so the 0xEE appended next lies outside the
  // message.
  Bytes datagram = Message(0x00, 0x00C2, 19, data);
  datagram.push_back(0xEE);
  const EventMessage withData = ParseEventMessage(datagram.data(), datagram.size());
  ASSERT_EQ(1u, withData.events.size());
  EXPECT_FALSE(withData.acknowledge);
  EXPECT_EQ(7u, withData.events[0].eventId);
  EXPECT_EQ((Bytes{1, 2, 3}), withData.events[0].payload);
  EXPECT_EQ(Message(0x00, 0x00C2, 19, data), withData.events[0].message);
  // The acknowledgement carries the command plus one, 0x00C2 to 0x00C3, with zero status and
  // length and the request ID echoed.
  EXPECT_EQ((Bytes{0, 0, 0x00, 0xC3, 0, 0, 0x12, 0x34}), Acknowledgement(0x00C2, 0x1234));
}

TEST(Gvcp, OnlyTheAnswerToTheCommandSentCounts) {
  // Status, command, length and request ID, two bytes each, high byte first: the request ID is 9.
  const Bytes late = {0x80, 0x16, 0x01, 0x01, 0, 0, 0x00, 0x09};
  EXPECT_EQ(ACTION_COMMAND_STATUS_ACTION_LATE, ParseActionAcknowledge(late.data(), late.size(), 9));
  EXPECT_FALSE(ParseActionAcknowledge(late.data(), late.size(), 10));     // another request
  EXPECT_FALSE(ParseActionAcknowledge(late.data(), late.size() - 1, 9));  // cut short
  // Status and request ID would fit; only the command tells this answer apart.
  const Bytes other = {0, 0, 0x00, 0x83, 0, 0, 0x00, 0x09};               // a WRITEREG answer
  EXPECT_FALSE(ParseActionAcknowledge(other.data(), other.size(), 9));
}

TEST(Gvcp, TheFileNameOfADescriptionUrl) {
  // The scheme matches in either case shown, folders are dropped, and the name ends at a semicolon
  // or question mark. Anything else gives an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"Local:arv-fake-camera.xml;10000;3e67", "arv-fake-camera.xml"},
      {"local:Camera_v1.zip;8001000;1A2B", "Camera_v1.zip"},
      {"File:///opt/cameras/Camera.xml", "Camera.xml"},
      {"http://www.example.com/files/Camera.zip?SchemaVersion=1.1.0", "Camera.zip"},
      {"", ""},
      {"no scheme", ""},
      {"ftp://host/Camera.xml", ""},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(name, FileNameOfUrl(url)) << url;
  // The explicit length of 29 keeps the NUL and the 7 bytes after it; without it the string would
  // end after 21 characters.
  EXPECT_EQ("Camera.xml", FileNameOfUrl(std::string("Local:Camera.xml;0;10\0garbage", 29)));
}

TEST(Gvcp, KestravonAravisInterfacesChoosesTheTransports) {
  struct Case {
    const char* value;
    std::vector<Transport> transports;
    std::vector<std::string> refused;
  };
  // Unset means both transports, but an empty value means none. Blanks are trimmed, repeats
  // dropped and the given order kept, while names are case-sensitive, so "gigevision" is refused.
  const Case cases[] = {
      {nullptr, {Transport::GigEVision, Transport::USB3Vision}, {}},
      {"GigEVision", {Transport::GigEVision}, {}},
      {" USB3Vision , GigEVision,USB3Vision", {Transport::USB3Vision, Transport::GigEVision}, {}},
      {"", {}, {}},
      {"GigEVision,Fake,gigevision", {Transport::GigEVision}, {"Fake", "gigevision"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> refused;
    EXPECT_EQ(c.transports, SelectedTransports(c.value, refused)) << (c.value ? c.value : "unset");
    EXPECT_EQ(c.refused, refused) << (c.value ? c.value : "unset");
  }
}

}  // namespace
}  // namespace Kestravon::Aravis
