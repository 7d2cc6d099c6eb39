// Attaching a GigE Vision buffer of 10 chunks (image data and 9 values) and
// reading 3 of the values by name: ours attaches the buffer to a node map
// with our chunk adapter, reads, and detaches; Aravis's ArvChunkParser reads
// the same features of the same description from the same bytes. Two buffers
// with different values take turns, so no engine can keep a value from one
// attach to the next. Both read the same values before they are timed.
#include "ChunkParserBench.h"

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>

#include <arv.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Kestravon::GenApi;

namespace {

struct ChunkFeature {
  const char* name;
  uint32_t id;
  int length;
};

// In buffer order, after the image data.
constexpr std::array<ChunkFeature, 9> kFeatures = {{{"ChunkWidth", 0xA5000001, 4},
                                                    {"ChunkHeight", 0xA5000002, 4},
                                                    {"ChunkOffsetX", 0xA5000003, 4},
                                                    {"ChunkOffsetY", 0xA5000004, 4},
                                                    {"ChunkGain", 0xA5000005, 4},
                                                    {"ChunkExposureTime", 0xA5000006, 4},
                                                    {"ChunkLineStatusAll", 0xA5000007, 4},
                                                    {"ChunkFrameID", 0xA5000008, 8},
                                                    {"ChunkTimestamp", 0xA5000009, 8}}};
constexpr uint32_t kImageId = 0xA5000000;
constexpr size_t kImageBytes = 640 * 480;
// The three read: the last chunk, one in the middle, the first after the image.
constexpr std::array<const char*, 3> kRead = {"ChunkTimestamp", "ChunkExposureTime", "ChunkWidth"};

std::string Description() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<RegisterDescription ModelName=\"Chunks\" VendorName=\"Bench\" StandardNameSpace=\"GEV\" "
      "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
      "MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"11111111-2222-3333-4444-555555555555\" "
      "VersionGuid=\"66666666-7777-8888-9999-000000000000\" xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n";
  for (const ChunkFeature& f : kFeatures) {
    char id[9];
    std::snprintf(id, sizeof id, "%08X", f.id);
    const std::string port = std::string(f.name) + "Port";
    xml += "<Port Name=\"" + port + "\"><ChunkID>" + id + "</ChunkID></Port>\n";
    xml += std::string("<IntReg Name=\"") + f.name + "\"><Address>0</Address><Length>" + std::to_string(f.length) +
           "</Length><AccessMode>RO</AccessMode><pPort>" + port + "</pPort><Endianess>BigEndian</Endianess></IntReg>\n";
  }
  return xml + "</RegisterDescription>\n";
}

void Append(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Image data, then the 9 values; value i of buffer b is 1000 * b + i.
std::vector<uint8_t> Buffer(int b) {
  std::vector<uint8_t> out(kImageBytes, static_cast<uint8_t>(b));
  Append(out, kImageId, 4);
  Append(out, kImageBytes, 4);
  for (size_t i = 0; i < kFeatures.size(); ++i) {
    Append(out, 1000u * b + i, kFeatures[i].length);
    Append(out, kFeatures[i].id, 4);
    Append(out, static_cast<uint64_t>(kFeatures[i].length), 4);
  }
  return out;
}

int64_t Expected(int b, const char* name) {
  for (size_t i = 0; i < kFeatures.size(); ++i)
    if (std::string(kFeatures[i].name) == name) return 1000 * b + static_cast<int64_t>(i);
  throw std::runtime_error(std::string("no chunk feature ") + name);
}

// Aravis gives a buffer made by the application no public way to say that it
// holds chunk data: its streams set that from the packets, and its fake
// camera sends no chunks. The bench sets the buffer's status, received size,
// payload type, chunk flag and chunk byte order directly, at the offsets
// where the public getters of Aravis 0.8.26 (arv_buffer_get_status,
// arv_buffer_get_data, arv_buffer_get_payload_type, arv_buffer_has_chunks,
// arv_buffer_get_chunk_data) read them, and the getters confirm them.
void MarkAsGevChunkBuffer(ArvBuffer* buffer, size_t size) {
  if (arv_get_major_version() != 0 || arv_get_minor_version() != 8 || arv_get_micro_version() != 26)
    throw std::runtime_error("the chunk buffer set-up knows Aravis 0.8.26 only");
  uint8_t* priv = *reinterpret_cast<uint8_t**>(reinterpret_cast<uint8_t*>(buffer) + 0x18);
  *reinterpret_cast<int32_t*>(priv + 0x28) = ARV_BUFFER_STATUS_SUCCESS;
  *reinterpret_cast<size_t*>(priv + 0x30) = size;
  *reinterpret_cast<int32_t*>(priv + 0x38) = ARV_BUFFER_PAYLOAD_TYPE_EXTENDED_CHUNK_DATA;
  *reinterpret_cast<int32_t*>(priv + 0x3c) = TRUE;
  *reinterpret_cast<int32_t*>(priv + 0x40) = G_BIG_ENDIAN;
  size_t received = 0;
  arv_buffer_get_data(buffer, &received);
  size_t chunk = 0;
  if (arv_buffer_get_status(buffer) != ARV_BUFFER_STATUS_SUCCESS || received != size ||
      arv_buffer_get_payload_type(buffer) != ARV_BUFFER_PAYLOAD_TYPE_EXTENDED_CHUNK_DATA ||
      !arv_buffer_has_chunks(buffer) || arv_buffer_get_chunk_data(buffer, kImageId, &chunk) == nullptr ||
      chunk != kImageBytes)
    throw std::runtime_error("Aravis does not take the buffer as chunk data");
}

struct Fixture {
  Fixture() : xml(Description()), buffers{Buffer(1), Buffer(2)} {
    map.LoadXMLFromString(xml.c_str());
    adapter.AttachNodeMap(&map);
    parser = arv_chunk_parser_new(xml.data(), xml.size());
    if (parser == nullptr) throw std::runtime_error("Aravis cannot parse the chunk description");
    // Aravis at its fastest: range and access checks off. Its register cache
    // stays off: on, the parser reads the values of the buffer before.
    ArvGc* gc = nullptr;
    g_object_get(parser, "genicam", &gc, nullptr);
    arv_gc_set_range_check_policy(gc, ARV_RANGE_CHECK_POLICY_DISABLE);
    arv_gc_set_access_check_policy(gc, ARV_ACCESS_CHECK_POLICY_DISABLE);
    g_object_unref(gc);
    for (size_t b = 0; b < 2; ++b) {
      arvBuffers[b] = arv_buffer_new(buffers[b].size(), buffers[b].data());
      MarkAsGevChunkBuffer(arvBuffers[b], buffers[b].size());
    }
  }
  ~Fixture() {
    for (ArvBuffer* buffer : arvBuffers) g_object_unref(buffer);
    g_object_unref(parser);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  int64_t OursByName(size_t b) {
    adapter.AttachBuffer(buffers[b].data(), static_cast<int64_t>(buffers[b].size()));
    int64_t sum = 0;
    for (const char* name : kRead) sum += dynamic_cast<IInteger*>(map.GetNode(name))->GetValue();
    adapter.DetachBuffer();
    return sum;
  }
  int64_t OursHeld(size_t b) {
    adapter.AttachBuffer(buffers[b].data(), static_cast<int64_t>(buffers[b].size()));
    int64_t sum = 0;
    for (IInteger* node : held) sum += node->GetValue();
    adapter.DetachBuffer();
    return sum;
  }
  int64_t Aravis(size_t b) {
    int64_t sum = 0;
    for (const char* name : kRead) sum += arv_chunk_parser_get_integer_value(parser, arvBuffers[b], name, nullptr);
    return sum;
  }

  std::string xml;
  std::array<std::vector<uint8_t>, 2> buffers;
  NodeMap map;
  CChunkAdapterGEV adapter;
  std::array<IInteger*, 3> held{};
  ArvChunkParser* parser = nullptr;
  std::array<ArvBuffer*, 2> arvBuffers{};
  size_t turn = 0;
};

}  // namespace

ChunkParserCalls MakeChunkParserCalls() {
  auto f = std::make_shared<Fixture>();
  for (size_t i = 0; i < kRead.size(); ++i) f->held[i] = dynamic_cast<IInteger*>(f->map.GetNode(kRead[i]));
  // Both engines must read the expected values before their speed means anything.
  for (size_t b = 0; b < 2; ++b) {
    f->adapter.AttachBuffer(f->buffers[b].data(), static_cast<int64_t>(f->buffers[b].size()));
    for (const char* name : kRead) {
      GError* error = nullptr;
      const int64_t aravis = arv_chunk_parser_get_integer_value(f->parser, f->arvBuffers[b], name, &error);
      if (error != nullptr) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("Aravis: " + message);
      }
      const int64_t ours = dynamic_cast<IInteger*>(f->map.GetNode(name))->GetValue();
      if (ours != Expected(static_cast<int>(b) + 1, name) || aravis != ours)
        throw std::runtime_error(std::string("the engines read different chunk values for ") + name);
    }
    f->adapter.DetachBuffer();
  }
  return {[f] { benchmark::DoNotOptimize(f->OursByName(f->turn++ & 1)); },
          [f] { benchmark::DoNotOptimize(f->OursHeld(f->turn++ & 1)); },
          [f] { benchmark::DoNotOptimize(f->Aravis(f->turn++ & 1)); }};
}
