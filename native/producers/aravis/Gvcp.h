#pragma once
// The GigE Vision control protocol messages the producer handles itself,
// beside Aravis: action commands and their answers, device event messages
// and their acknowledgements, and the bootstrap registers of the message
// channel and the description file's URL. Every field is big-endian.

#include <Kestravon/ActionCommand.h>
#include <Kestravon/Producer.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestravon::Aravis {

inline constexpr uint16_t kGvcpPort = 3956;
inline constexpr uint8_t kGvcpKey = 0x42;
inline constexpr uint8_t kFlagAcknowledge = 0x01;
inline constexpr uint8_t kFlagExtendedIds = 0x10;
inline constexpr uint8_t kFlagScheduledAction = 0x80;
inline constexpr uint16_t kEventCommand = 0x00C0;
inline constexpr uint16_t kEventDataCommand = 0x00C2;
inline constexpr uint16_t kActionCommand = 0x0100;
inline constexpr uint16_t kActionAcknowledge = 0x0101;
inline constexpr size_t kGvcpHeaderBytes = 8;

// Bootstrap registers.
inline constexpr uint64_t kFirstUrlRegister = 0x0200;  // 512 bytes of text
inline constexpr uint32_t kUrlBytes = 512;
inline constexpr uint64_t kMessageChannelPortRegister = 0x0B00;
inline constexpr uint64_t kMessageChannelDestinationRegister = 0x0B10;

// An ACTION_CMD; an action time other than 0 makes it a scheduled action.
std::vector<uint8_t> ActionCommandPacket(const Producers::ActionCommandRequest& request, uint16_t requestId,
                                         bool acknowledge);
// The status an ACTION_ACK for requestId carries; nullopt for any other datagram.
std::optional<ActionCommandStatus> ParseActionAcknowledge(const uint8_t* bytes, size_t size, uint16_t requestId);

// A device's EVENT_CMD (any number of events) or EVENTDATA_CMD (one event
// and its data), one DeviceEventData per event, each with the message of
// that event alone (the header and its item, and the data of EVENTDATA_CMD).
struct EventMessage {
  uint16_t command = 0;
  uint16_t requestId = 0;
  bool acknowledge = false;
  std::vector<Producers::DeviceEventData> events;
};
// KESTRAVON_ERR_INVALID_BUFFER for a datagram that is no such message or
// whose header and items disagree with its size.
EventMessage ParseEventMessage(const uint8_t* bytes, size_t size);
// The acknowledgement of a command (status 0, no payload).
std::vector<uint8_t> Acknowledgement(uint16_t command, uint16_t requestId);

// The file name in a description-file URL ("Local:name.zip;addr;len",
// "File:///dir/name.xml", "http://host/name.xml?SchemaVersion=..."); empty
// when the URL names none.
std::string FileNameOfUrl(const std::string& url);

}  // namespace Kestravon::Aravis
