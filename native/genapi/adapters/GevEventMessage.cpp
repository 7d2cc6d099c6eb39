// GigE Vision event messages, as a device sends them on its message channel
// (GVCP, every field big-endian):
//   header   key 0x42 (8 bits), flags (8), command (16), payload length (16),
//            request ID (16); flag 0x10 marks extended IDs;
//   EVENT_CMD (0x00C0)      one or more event items back to back;
//   EVENTDATA_CMD (0x00C2)  one event item followed by device-specific data.
// An event item is 16 bytes: size or reserved (16), event ID (16), stream
// channel index (16), block ID (16), timestamp (64); with extended IDs 24:
// size or reserved, event ID, stream channel index, reserved, 64-bit block
// ID, timestamp. A non-zero size field gives the item's full size, data
// included (later versions of the standard let EVENT_CMD carry data that way);
// zero leaves it at the plain item size.
#include "genapi/adapters/GevEventMessage.h"

#include <Kestravon/Exception.h>

#include "genapi/adapters/ByteOrder.h"

#include <cstdio>
#include <string>

namespace Kestravon::GenApi::Detail {

namespace {

constexpr uint32_t kHeaderBytes = 8;
constexpr uint8_t kKey = 0x42;
constexpr uint8_t kExtendedIds = 0x10;
constexpr uint32_t kEventCommand = 0x00C0;
constexpr uint32_t kEventDataCommand = 0x00C2;
constexpr uint32_t kItemBytes = 16;
constexpr uint32_t kExtendedItemBytes = 24;
constexpr int kEventIdOffset = 2;
constexpr int kEventIdBytes = 2;

[[noreturn]] void Refuse(const std::string& message) {
  KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, ("GigE Vision event message: " + message).c_str());
}

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

}  // namespace

void ParseGevEventMessage(const uint8_t* message, uint32_t length, std::vector<EventSpan>& events) {
  events.clear();
  if (message == nullptr && length != 0) Refuse("null pointer");
  if (length < kHeaderBytes)
    Refuse(std::to_string(length) + " bytes are shorter than the " + std::to_string(kHeaderBytes) + "-byte header");
  if (message[0] != kKey) Refuse("the key is " + Hex(message[0], 2) + ", not " + Hex(kKey, 2));
  const bool extended = (message[1] & kExtendedIds) != 0;
  const uint32_t command = LoadBigEndian16(message + 2);
  const uint32_t payload = LoadBigEndian16(message + 4);
  if (payload > length - kHeaderBytes)
    Refuse("the header gives " + std::to_string(payload) + " payload bytes, but only " +
           std::to_string(length - kHeaderBytes) + " follow it");
  const uint32_t itemBytes = extended ? kExtendedItemBytes : kItemBytes;
  const uint8_t* item = message + kHeaderBytes;
  uint32_t left = payload;
  if (command == kEventDataCommand) {
    if (left < itemBytes)
      Refuse("the event data message carries " + std::to_string(left) + " bytes, fewer than the " +
             std::to_string(itemBytes) + "-byte event it needs");
    events.push_back({item + kEventIdOffset, kEventIdBytes, item, left});
    return;
  }
  if (command != kEventCommand) Refuse("command " + Hex(command, 4) + " is no event message");
  if (left == 0) Refuse("the event message carries no event");
  while (left > 0) {
    const uint32_t offset = payload - left;
    if (left < itemBytes)
      Refuse("the event at payload offset " + std::to_string(offset) + " is cut short: " + std::to_string(left) +
             " of " + std::to_string(itemBytes) + " bytes");
    uint32_t size = LoadBigEndian16(item);
    if (size == 0) size = itemBytes;
    if (size < itemBytes || size > left)
      Refuse("the event at payload offset " + std::to_string(offset) + " gives a size of " + std::to_string(size) +
             " bytes, outside " + std::to_string(itemBytes) + " to the " + std::to_string(left) + " bytes left");
    events.push_back({item + kEventIdOffset, kEventIdBytes, item, size});
    item += size;
    left -= size;
  }
}

}  // namespace Kestravon::GenApi::Detail
