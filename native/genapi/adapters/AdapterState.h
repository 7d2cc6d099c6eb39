#pragma once
// What the chunk and event adapters and their ports keep, and the access the
// adapters have to it.

#include <Kestravon/GenApi/ChunkAdapter.h>
#include <Kestravon/GenApi/ChunkPort.h>
#include <Kestravon/GenApi/EventAdapter.h>
#include <Kestravon/GenApi/EventPort.h>
#include <Kestravon/GenApi/INodeMap.h>

#include "genapi/adapters/ChunkLayout.h"
#include "genapi/adapters/PortNodeLink.h"
#include "genapi/adapters/WireId.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Kestravon::GenApi::Detail {

// Scratch that one call of an adapter borrows for its duration and gives back
// after, so that a callback calling the adapter again meanwhile works on
// scratch of its own; the capacity stays with the adapter between calls.
template <class T>
class Borrowed {
 public:
  explicit Borrowed(std::vector<T>& home) : home_(home), own_(std::exchange(home, {})) {}
  ~Borrowed() { home_ = std::move(own_); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  std::vector<T>& operator*() { return own_; }

 private:
  std::vector<T>& home_;
  std::vector<T> own_;
};

struct ChunkPortState {
  PortNodeLink link;
  WireId id;
  bool attached = false;
  // A cached chunk is a copy; otherwise the port reads base + offset.
  bool cached = false;
  uint8_t* base = nullptr;
  int64_t offset = 0;
  int64_t length = 0;
  std::vector<uint8_t> cache;

  uint8_t* Data() { return cached ? cache.data() : base + offset; }
  // Sets the content without invalidating; false when nothing changed.
  void SetChunk(uint8_t* baseAddress, int64_t chunkOffset, int64_t chunkLength, bool copy);
  bool Clear();
};

struct ChunkPortAccess {
  static ChunkPortState& State(CChunkPort& port) { return *port.state_; }
};

struct ChunkPortEntry {
  std::unique_ptr<CChunkPort> port;
  bool wantsCache = false;  // the port node's CacheChunkData
  // The port's ID as a key of the width of the layout last attached.
  int keyWidth = 0;
  bool keyFits = false;
  WireId::Key key;
};

struct ChunkAdapterState {
  INodeMap* map = nullptr;
  int64_t maxCacheSize = -1;
  std::vector<ChunkPortEntry> ports;
  bool bufferAttached = false;
  // Scratch of AttachBuffer, kept for its capacity.
  std::vector<ChunkSpan> chunks;
  std::vector<uint8_t> matched;
  std::vector<PortNodeLink*> changed;
};

struct ChunkAdapterAccess {
  static ChunkAdapterState& State(CChunkAdapter& adapter) { return *adapter.state_; }
  // The layout check and attach of the ready-made adapters.
  static bool Check(CChunkAdapter& adapter, const ChunkLayout& layout, const uint8_t* buffer, int64_t length);
  static void Attach(CChunkAdapter& adapter, const ChunkLayout& layout, uint8_t* buffer, int64_t length,
                     AttachStatistics_t* statistics);
};

struct EventPortState {
  PortNodeLink link;
  WireId id;
  bool attached = false;
  std::vector<uint8_t> data;
};

struct EventPortAccess {
  static EventPortState& State(CEventPort& port) { return *port.state_; }
};

// One event of a message: its ID and what its port receives.
struct EventSpan {
  const uint8_t* id;
  int idLength;
  const uint8_t* data;
  int64_t length;
};

struct EventAdapterState {
  INodeMap* map = nullptr;
  std::vector<std::unique_ptr<CEventPort>> ports;
  // Scratch of DeliverMessage, kept for its capacity.
  std::vector<EventSpan> events;
  std::vector<ChunkSpan> chunks;
  std::vector<PortNodeLink*> changed;
};

struct EventAdapterAccess {
  static EventAdapterState& State(CEventAdapter& adapter) { return *adapter.state_; }
  // Hands the events (all checked) to the matching ports, one after the
  // other, invalidating after each.
  static void Deliver(CEventAdapter& adapter, const std::vector<EventSpan>& events);
};

// The ID of a port node as its description gives it: ChunkID (or the value
// of pChunkID), respectively EventID. False when it has none that parses.
bool ChunkIdOf(INode& node, WireId& id);
bool EventIdOf(INode& node, WireId& id);

}  // namespace Kestravon::GenApi::Detail
