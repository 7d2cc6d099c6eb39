/*
 * Builds test data in memory: a GenApi description whose ports carry chunk or event IDs, and a
 * chunk buffer to go with it. The constants repeat the IDs that the XML spells as hex text, so a
 * change to one needs the same change in the other. Attaching a buffer by these IDs lets the
 * registers read its fields.
 */
#pragma once
// A small description for chunk and event adapter tests: chunk ports with
// GigE Vision and IIDC IDs (one cached), event ports with GigE Vision and
// IIDC IDs, the big-endian chunk and event features on them, and the IDs.

#include <Kestravon/Testing/WireFormats.h>

#include <cstdint>
#include <string>

namespace Kestravon::Testing {

// Written in lower case in the XML, "c91613db", while the counter's ID is in upper case, so ID
// parsing meets both spellings.
inline constexpr uint32_t kTimestampChunkId = 0xC91613DB;
inline constexpr uint32_t kCounterChunkId = 0x8C0F1CD8;
// No port in the description has this ID, so the image chunk is one that an adapter finds no node
// for.
inline constexpr uint32_t kImageChunkId = 0x00000001;
// The bytes stand in the order of the hex text, without swapping: "0011..." begins with 0x00,
// 0x11. The event GUID below follows the same rule, from "01" to "10", which is 16.
inline constexpr Guid kIidcTimestampGuid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                            0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
inline constexpr Guid kIidcEventGuid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
inline constexpr uint16_t kExposureEndEventId = 0x0004;
inline constexpr uint16_t kTemperatureEventId = 0x9005;

// Address and length are written in decimal and count from the start of the port's data. The
// exposure registers lie side by side this way: 2 bytes at 4, 2 at 6 and 8 at 8. Name and port go
// in unescaped, and the port must be one the description declares.
inline std::string BigEndianRegister(const char* name, int address, int length, const char* port) {
  return std::string("<IntReg Name=\"") + name + "\"><Address>" + std::to_string(address) + "</Address><Length>" +
         std::to_string(length) + "</Length><AccessMode>RO</AccessMode><pPort>" + port +
         "</pPort><Endianess>BigEndian</Endianess></IntReg>\n";
}

// The whole description, with a Device port besides.
inline std::string AdapterDescription() {
  return std::string(
             "<?xml version=\"1.0\"?>\n"
             "<RegisterDescription ModelName=\"Model\" VendorName=\"Vendor\" StandardNameSpace=\"GEV\" "
             "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
             "MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"11111111-2222-3333-4444-555555555555\" "
             "VersionGuid=\"66666666-7777-8888-9999-000000000000\" "
             "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
             "<Port Name=\"Device\"/>\n"
             "<Port Name=\"TimestampPort\"><ChunkID>c91613db</ChunkID></Port>\n"
             "<Port Name=\"CounterPort\"><ChunkID>8C0F1CD8</ChunkID><CacheChunkData>Yes</CacheChunkData></Port>\n"
             "<Port Name=\"GuidPort\"><ChunkID>00112233445566778899AABBCCDDEEFF</ChunkID></Port>\n"
             "<Port Name=\"ExposureEndPort\"><EventID>0004</EventID></Port>\n"
             "<Port Name=\"TemperaturePort\"><EventID>9005</EventID></Port>\n"
             "<Port Name=\"IidcEventPort\"><EventID>0102030405060708090A0B0C0D0E0F10</EventID></Port>\n") +
         BigEndianRegister("ChunkTimestamp", 0, 8, "TimestampPort") +
         BigEndianRegister("ChunkCounter", 0, 4, "CounterPort") +
         BigEndianRegister("ChunkGuidTimestamp", 0, 8, "GuidPort") +
         BigEndianRegister("ExposureEndChannel", 4, 2, "ExposureEndPort") +
         BigEndianRegister("ExposureEndFrameID", 6, 2, "ExposureEndPort") +
         BigEndianRegister("ExposureEndTimestamp", 8, 8, "ExposureEndPort") +
         BigEndianRegister("TemperatureTimestamp", 8, 8, "TemperaturePort") +
         BigEndianRegister("TemperatureValue", 16, 4, "TemperaturePort") +
         BigEndianRegister("IidcEventValue", 0, 4, "IidcEventPort") + "</RegisterDescription>\n";
}

// A GigE Vision buffer: image data, a timestamp chunk and a frame counter chunk.
inline Bytes GevTimestampCounterBuffer(uint64_t timestamp, uint32_t counter) {
  // The chunk sizes match the registers that read them: 8 bytes for ChunkTimestamp and 4 for
  // ChunkCounter, both at address 0 of their port. Changing a width here means changing the
  // register length too.
  return GevChunkBuffer({{kImageChunkId, Bytes(16, 0x5A)},
                         {kTimestampChunkId, BigEndianBytes(timestamp, 8)},
                         {kCounterChunkId, BigEndianBytes(counter, 4)}});
}

}  // namespace Kestravon::Testing
