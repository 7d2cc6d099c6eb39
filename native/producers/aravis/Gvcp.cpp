/*
 * Builds and parses GigE Vision control messages as byte vectors, without touching a socket. The
 * Put and Get helpers fix the byte order to big-endian whatever the host's is. The parsers check
 * sizes before they read: a datagram that is no matching action answer yields nullopt, a malformed
 * event message throws. FileNameOfUrl is separate and works on text only.
 */
#include "producers/aravis/Gvcp.h"

#include <Kestravon/Exception.h>

namespace Kestravon::Aravis {

namespace {

// An item has its event ID at byte 2 and ends with a 64-bit timestamp, at byte 8 in the plain form
// and at byte 16 in the extended one.
constexpr size_t kEventItemBytes = 16;
constexpr size_t kExtendedEventItemBytes = 24;

struct StatusCode {
  uint16_t gev;
  ActionCommandStatus status;
};
// The answers' GigE Vision status codes we tell apart; any other failure is ERROR.
constexpr StatusCode kActionStatuses[] = {
    {0x0000, ACTION_COMMAND_STATUS_OK},
    {0x8013, ACTION_COMMAND_STATUS_NO_REF_TIME},
    {0x8015, ACTION_COMMAND_STATUS_OVERFLOW},
    {0x8016, ACTION_COMMAND_STATUS_ACTION_LATE},
};

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, static_cast<uint16_t>(value >> 16));
  Put16(out, static_cast<uint16_t>(value));
}

// The Get helpers do not check bounds; callers make sure of the size first. Bytes 0x12 0x34 read
// as 0x1234.
uint16_t Get16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

uint32_t Get32(const uint8_t* bytes) { return uint32_t(Get16(bytes)) << 16 | Get16(bytes + 2); }

uint64_t Get64(const uint8_t* bytes) { return uint64_t(Get32(bytes)) << 32 | Get32(bytes + 4); }

[[noreturn]] void Refuse(const std::string& why) {
  KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, ("Event message refused: " + why).c_str());
}

}  // namespace

std::vector<uint8_t> ActionCommandPacket(const Producers::ActionCommandRequest& request, uint16_t requestId,
                                         bool acknowledge) {
  const bool scheduled = request.actionTime != 0;
  std::vector<uint8_t> packet;
  packet.push_back(kGvcpKey);
  packet.push_back(static_cast<uint8_t>((acknowledge ? kFlagAcknowledge : 0) | (scheduled ? kFlagScheduledAction : 0)));
  Put16(packet, kActionCommand);
  // Counts the payload without the 8-byte header: three 32-bit fields make 12, and the 64-bit
  // action time adds 8. The whole packet is thus 20 or 28 bytes.
  Put16(packet, scheduled ? 20 : 12);
  Put16(packet, requestId);
  Put32(packet, request.deviceKey);
  Put32(packet, request.groupKey);
  Put32(packet, request.groupMask);
  if (scheduled) {
    Put32(packet, static_cast<uint32_t>(request.actionTime >> 32));
    Put32(packet, static_cast<uint32_t>(request.actionTime));
  }
  return packet;
}

std::optional<ActionCommandStatus> ParseActionAcknowledge(const uint8_t* bytes, size_t size, uint16_t requestId) {
  // An acknowledgement header: status, answer command, payload length, request ID.
  if (size < kGvcpHeaderBytes || Get16(bytes + 2) != kActionAcknowledge || Get16(bytes + 6) != requestId)
    return std::nullopt;
  const uint16_t code = Get16(bytes);
  for (const StatusCode& entry : kActionStatuses)
    if (entry.gev == code) return entry.status;
  return ACTION_COMMAND_STATUS_ERROR;
}

// Checks the header and the declared length first, then cuts the payload into events. The returned
// message owns copies, so bytes may be reused afterwards.
EventMessage ParseEventMessage(const uint8_t* bytes, size_t size) {
  if (!bytes || size < kGvcpHeaderBytes) Refuse("shorter than its header");
  if (bytes[0] != kGvcpKey) Refuse("no GigE Vision command");
  EventMessage message;
  const uint8_t flags = bytes[1];
  message.command = Get16(bytes + 2);
  message.requestId = Get16(bytes + 6);
  message.acknowledge = (flags & kFlagAcknowledge) != 0;
  if (message.command != kEventCommand && message.command != kEventDataCommand)
    Refuse("command " + std::to_string(message.command) + " is no event");
  const size_t length = Get16(bytes + 4);
  // The subtraction cannot wrap, as size was checked against the header above. Bytes beyond the
  // declared length are ignored.
  if (length > size - kGvcpHeaderBytes) Refuse("its header declares more bytes than it has");
  const size_t item = (flags & kFlagExtendedIds) ? kExtendedEventItemBytes : kEventItemBytes;
  const bool withData = message.command == kEventDataCommand;
  // Also refuses an empty payload. Plain items must fill the length exactly: 32 bytes are two
  // events, 40 are refused. EVENTDATA_CMD needs just one whole item, since its data may have any
  // length.
  if (length < item || (!withData && length % item != 0)) Refuse("its events do not fill it");
  const uint8_t* payload = bytes + kGvcpHeaderBytes;
  for (size_t at = 0; at < length; at += item) {
    const uint8_t* event = payload + at;
    Producers::DeviceEventData data;
    data.eventId = Get16(event + 2);
    data.timestamp = item == kExtendedEventItemBytes ? Get64(event + 16) : Get64(event + 8);
    data.layout = Producers::EventLayout::GigEVision;
    // Where this event stops within the payload. For two plain items it is 16 and then 32; with
    // data it is the end of the payload.
    const size_t end = withData ? length : at + item;
    if (withData) data.payload.assign(event + item, payload + length);
    // The event alone, as the adapter reads a message: the header, its item (and data).
    data.message.assign(bytes, bytes + kGvcpHeaderBytes);
    // The copied header still declares the length of the whole message, so it is rewritten for
    // this event alone: 32 becomes 16 in each of two plain events. The flags stay, so a reader can
    // still tell extended items.
    data.message[4] = static_cast<uint8_t>((end - at) >> 8);
    data.message[5] = static_cast<uint8_t>(end - at);
    data.message.insert(data.message.end(), event, payload + end);
    message.events.push_back(std::move(data));
    // What follows the first item is its data and must not be read as further items.
    if (withData) break;
  }
  return message;
}

// The answer to a command carries the next number: 0x00C0 is answered with 0x00C1, 0x00C2 with
// 0x00C3.
std::vector<uint8_t> Acknowledgement(uint16_t command, uint16_t requestId) {
  std::vector<uint8_t> packet;
  Put16(packet, 0);
  Put16(packet, static_cast<uint16_t>(command + 1));
  Put16(packet, 0);
  Put16(packet, requestId);
  return packet;
}

std::string FileNameOfUrl(const std::string& url) {
  // Register text has a fixed size, so anything from the first NUL on is dropped. Without a NUL,
  // find returns npos and substr keeps the whole string; the cuts further down rely on the same.
  const std::string text = url.substr(0, url.find('\0'));
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = text.substr(0, colon);
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string rest = text.substr(colon + 1);
  if (scheme == "local") {
    rest = rest.substr(0, rest.find(';'));
  } else if (scheme == "file" || scheme == "http" || scheme == "https") {
    rest = rest.substr(0, rest.find('?'));
  } else {
    return {};
  }
  const size_t slash = rest.find_last_of("/\\");
  return slash == std::string::npos ? rest : rest.substr(slash + 1);
}

}  // namespace Kestravon::Aravis
