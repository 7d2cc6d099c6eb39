#pragma once
// Builders of the buffers and messages chunk and event adapters parse, the
// way a camera puts them on the wire: GigE Vision and IIDC chunk buffers, and
// GigE Vision event and event-data messages.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Kestravon::Testing {

using Bytes = std::vector<uint8_t>;
using Guid = std::array<uint8_t, 16>;

// value in the given number of bytes, most significant first.
inline Bytes BigEndianBytes(uint64_t value, int bytes) {
  Bytes out(static_cast<size_t>(bytes));
  for (int i = bytes - 1; i >= 0; --i, value >>= 8) out[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
  return out;
}

inline void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

struct GevChunk {
  uint32_t id;
  Bytes data;
};

// Each chunk's data, then its ID and data length (32-bit big-endian).
inline Bytes GevChunkBuffer(std::initializer_list<GevChunk> chunks) {
  Bytes out;
  for (const GevChunk& chunk : chunks) {
    Append(out, chunk.data);
    Append(out, BigEndianBytes(chunk.id, 4));
    Append(out, BigEndianBytes(chunk.data.size(), 4));
  }
  return out;
}

struct IidcChunk {
  Guid id;
  Bytes data;
};

// Each chunk's data, then its GUID, data length and the length's complement
// (32-bit big-endian); with checksum, four more bytes at the end.
inline Bytes IidcChunkBuffer(std::initializer_list<IidcChunk> chunks, bool checksum = false) {
  Bytes out;
  for (const IidcChunk& chunk : chunks) {
    Append(out, chunk.data);
    out.insert(out.end(), chunk.id.begin(), chunk.id.end());
    Append(out, BigEndianBytes(chunk.data.size(), 4));
    Append(out, BigEndianBytes(~static_cast<uint32_t>(chunk.data.size()), 4));
  }
  if (checksum) Append(out, {0xC3, 0x5A, 0x00, 0x00});
  return out;
}

struct GevEvent {
  GevEvent(uint16_t id_, uint16_t channel_ = 0, uint64_t block_ = 0, uint64_t timestamp_ = 0, Bytes data_ = {})
      : id(id_), channel(channel_), block(block_), timestamp(timestamp_), data(std::move(data_)) {}
  uint16_t id;
  uint16_t channel;
  uint64_t block;  // 16 bits of it without extended IDs
  uint64_t timestamp;
  Bytes data;  // in an event message: carried through the item's size field
};

// One event item: 16 bytes, or 24 with extended IDs, then the data; the size
// field is set when withSize is.
inline Bytes GevEventItem(const GevEvent& event, bool extended, bool withSize) {
  const size_t itemBytes = extended ? 24 : 16;
  Bytes out = BigEndianBytes(withSize ? itemBytes + event.data.size() : 0, 2);
  Append(out, BigEndianBytes(event.id, 2));
  Append(out, BigEndianBytes(event.channel, 2));
  if (extended) {
    Append(out, BigEndianBytes(0, 2));
    Append(out, BigEndianBytes(event.block, 8));
  } else {
    Append(out, BigEndianBytes(event.block & 0xFFFF, 2));
  }
  Append(out, BigEndianBytes(event.timestamp, 8));
  Append(out, event.data);
  return out;
}

inline constexpr uint16_t kGevEventCommand = 0x00C0;
inline constexpr uint16_t kGevEventDataCommand = 0x00C2;

// A GVCP command header (key 0x42) and the payload.
inline Bytes GvcpCommand(uint16_t command, const Bytes& payload, bool extended, uint16_t requestId = 1) {
  Bytes out{0x42, static_cast<uint8_t>(extended ? 0x11 : 0x01)};
  Append(out, BigEndianBytes(command, 2));
  Append(out, BigEndianBytes(payload.size(), 2));
  Append(out, BigEndianBytes(requestId, 2));
  Append(out, payload);
  return out;
}

// EVENT_CMD with the events back to back; an event with data carries its size.
inline Bytes GevEventMessage(std::initializer_list<GevEvent> events, bool extended = false) {
  Bytes payload;
  for (const GevEvent& event : events) Append(payload, GevEventItem(event, extended, !event.data.empty()));
  return GvcpCommand(kGevEventCommand, payload, extended);
}

// EVENTDATA_CMD: one event item and its data.
inline Bytes GevEventDataMessage(const GevEvent& event, bool extended = false) {
  return GvcpCommand(kGevEventDataCommand, GevEventItem(event, extended, false), extended);
}

}  // namespace Kestravon::Testing
