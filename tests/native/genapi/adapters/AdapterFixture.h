#pragma once
// A small description with chunk ports (GigE Vision and IIDC IDs, one cached)
// and event ports, the chunk and event features on them, and helpers to read
// those features.

#include <Kestravon/Testing/WireFormats.h>

#include "genapi/GenApiFixture.h"

#include <functional>
#include <string>

namespace Kestravon::GenApi::Testing {

using namespace Kestravon::Testing;

inline constexpr uint32_t kTimestampId = 0xC91613DB;
inline constexpr uint32_t kCounterId = 0x8C0F1CD8;
inline constexpr uint32_t kImageId = 0x00000001;
inline constexpr Guid kIidcTimestampGuid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                            0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
inline constexpr Guid kIidcEventGuid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
inline constexpr uint16_t kExposureEndId = 0x0004;
inline constexpr uint16_t kTemperatureId = 0x9005;

inline std::string BigEndianReg(const char* name, int address, int length, const char* port) {
  return std::string("<IntReg Name=\"") + name + "\"><Address>" + std::to_string(address) + "</Address><Length>" +
         std::to_string(length) + "</Length><AccessMode>RO</AccessMode><pPort>" + port +
         "</pPort><Endianess>BigEndian</Endianess></IntReg>";
}

inline const std::string kAdapterNodes =
    "<Port Name=\"TimestampPort\"><ChunkID>c91613db</ChunkID></Port>"
    "<Port Name=\"CounterPort\"><ChunkID>8C0F1CD8</ChunkID><CacheChunkData>Yes</CacheChunkData></Port>"
    "<Port Name=\"GuidPort\"><ChunkID>00112233445566778899AABBCCDDEEFF</ChunkID></Port>"
    "<Port Name=\"ExposureEndPort\"><EventID>0004</EventID></Port>"
    "<Port Name=\"TemperaturePort\"><EventID>9005</EventID></Port>"
    "<Port Name=\"IidcEventPort\"><EventID>0102030405060708090A0B0C0D0E0F10</EventID></Port>" +
    BigEndianReg("ChunkTimestamp", 0, 8, "TimestampPort") + BigEndianReg("ChunkCounter", 0, 4, "CounterPort") +
    BigEndianReg("ChunkGuidTimestamp", 0, 8, "GuidPort") + BigEndianReg("ExposureEndChannel", 4, 2, "ExposureEndPort") +
    BigEndianReg("ExposureEndFrameID", 6, 2, "ExposureEndPort") +
    BigEndianReg("ExposureEndTimestamp", 8, 8, "ExposureEndPort") +
    BigEndianReg("TemperatureTimestamp", 8, 8, "TemperaturePort") +
    BigEndianReg("TemperatureValue", 16, 4, "TemperaturePort") + BigEndianReg("IidcEventValue", 0, 4, "IidcEventPort");

struct AdapterMap : Loaded {
  AdapterMap() : Loaded(kAdapterNodes) {}
  int64_t Value(const char* name) const { return Get<IInteger>(name)->GetValue(); }
  EAccessMode Mode(const char* name) const { return map->GetNode(name)->GetAccessMode(); }
};

// The code a call fails with as a Kestravon::Exception, with its message.
struct Failure {
  int32_t code = 0;
  std::string message;
};
inline Failure FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Kestravon::Exception& e) {
    return {static_cast<int32_t>(e.GetError()), e.GetErrorMessage()};
  }
  return {};
}

// A node callback that counts its calls.
struct CallCounter {
  int calls = 0;
  void OnChange(INode*) { ++calls; }
};

}  // namespace Kestravon::GenApi::Testing
