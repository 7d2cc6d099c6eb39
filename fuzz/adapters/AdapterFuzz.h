// The adapter fuzz targets share this: one node map with chunk and event
// ports (loaded once), the four adapters over it, and the checks that make a
// finding besides crashes, sanitizer reports and hangs:
// - an exception other than Kestravon::Exception (it escapes and aborts), or
//   a refusal with another code than the adapter's own;
// - a chunk layout check and an attach that disagree, statistics that do not
//   add up, or a chunk feature readable after a refused buffer;
// - an event feature that changed through a refused message.
#pragma once

#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/Testing/AdapterDescription.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AdapterFuzz {

using namespace Kestravon;
using namespace Kestravon::GenApi;

struct Fixture {
  Fixture() {
    map.LoadXMLFromString(Testing::AdapterDescription());
    for (CChunkAdapter* adapter : {static_cast<CChunkAdapter*>(&gevChunks), static_cast<CChunkAdapter*>(&iidcChunks)})
      adapter->AttachNodeMap(&map);
    gevEvents.AttachNodeMap(&map);
    iidcEvents.AttachNodeMap(&map);
  }
  NodeMap map;
  CChunkAdapterGEV gevChunks;
  CChunkAdapterDcam iidcChunks;
  CEventAdapterGEV gevEvents;
  CEventAdapter1394 iidcEvents;
};

inline Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

inline constexpr const char* kChunkFeatures[] = {"ChunkTimestamp", "ChunkCounter", "ChunkGuidTimestamp"};
inline constexpr const char* kEventFeatures[] = {"ExposureEndChannel",   "ExposureEndFrameID", "ExposureEndTimestamp",
                                                 "TemperatureTimestamp", "TemperatureValue",   "IidcEventValue"};

// The value of each feature, -1 for one that cannot be read; counts the
// readable ones.
template <size_t N>
std::vector<int64_t> Values(const char* const (&names)[N], int& readable) {
  std::vector<int64_t> values;
  readable = 0;
  for (const char* name : names) {
    auto* feature = dynamic_cast<IInteger*>(Get().map.GetNode(name));
    int64_t value = -1;
    try {
      const EAccessMode mode = feature->GetNode()->GetAccessMode();
      if (mode == RO || mode == RW) {
        value = feature->GetValue();
        ++readable;
      }
    } catch (const Kestravon::Exception&) {
    }
    values.push_back(value);
  }
  return values;
}

inline int FuzzChunks(CChunkAdapter& adapter, const uint8_t* data, size_t size) {
  // A writable copy of exactly the input's size.
  std::vector<uint8_t> buffer(data, data + size);
  const auto length = static_cast<int64_t>(buffer.size());
  const bool layout = adapter.CheckBufferLayout(buffer.data(), length);
  AttachStatistics_t statistics;
  bool attached = true;
  try {
    adapter.AttachBuffer(buffer.data(), length, &statistics);
  } catch (const Kestravon::Exception& e) {
    if (e.GetError() != KESTRAVON_ERR_PARSING_CHUNK_DATA) __builtin_trap();
    attached = false;
  }
  if (attached != layout) __builtin_trap();
  int readable = 0;
  Values(kChunkFeatures, readable);
  if (!attached) {
    if (readable != 0) __builtin_trap();
    return 0;
  }
  if (statistics.NumChunks < 1 || statistics.NumAttachedChunks > statistics.NumChunks ||
      statistics.NumAttachedChunks > statistics.NumChunkPorts || readable > statistics.NumAttachedChunks)
    __builtin_trap();
  // The same layout at another address reads the same.
  std::vector<uint8_t> copy = buffer;
  const std::vector<int64_t> before = Values(kChunkFeatures, readable);
  adapter.UpdateBuffer(copy.data());
  if (Values(kChunkFeatures, readable) != before) __builtin_trap();
  adapter.DetachBuffer();
  return 0;
}

inline int FuzzEvents(CEventAdapter& adapter, const uint8_t* data, size_t size) {
  int readable = 0;
  const std::vector<int64_t> before = Values(kEventFeatures, readable);
  try {
    adapter.DeliverMessage(data, static_cast<uint32_t>(size));
  } catch (const Kestravon::Exception& e) {
    if (e.GetError() != KESTRAVON_ERR_INVALID_BUFFER) __builtin_trap();
    if (Values(kEventFeatures, readable) != before) __builtin_trap();
    return 0;
  }
  Values(kEventFeatures, readable);
  return 0;
}

}  // namespace AdapterFuzz
