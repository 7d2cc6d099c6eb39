// Chunk and event adapters change what their ports serve while other threads
// read the map's features: a node read sees each buffer or event whole.

#include <Kestravon/GenApi/ChunkAdapter.h>
#include <Kestravon/GenApi/EventAdapter.h>
#include <Kestravon/GenApi/EventPort.h>

#include "AdapterFixture.h"

#include <array>
#include <atomic>
#include <functional>
#include <thread>

namespace Kestravon::GenApi::Testing {
namespace {

std::string Uncached(const char* name, int address, int length, const char* port) {
  return std::string("<IntReg Name=\"") + name + "\"><Address>" + std::to_string(address) + "</Address><Length>" +
         std::to_string(length) + "</Length><AccessMode>RO</AccessMode><pPort>" + port +
         "</pPort><Cachable>NoCache</Cachable><Endianess>BigEndian</Endianess></IntReg>\n";
}

// A feature reading two registers of one buffer or event in one operation,
// with reads of further registers on the first one's port in between: the two
// carry the same number, so the difference is 0 unless they come from two
// deliveries.
std::string Skew(const char* name, const char* port, const std::string& first, const std::string& second) {
  std::string nodes;
  std::string variables = "<pVariable Name=\"A\">" + first + "</pVariable>";
  std::string padding;
  for (int pad = 0; pad < 16; ++pad) {
    const std::string variable = "P" + std::to_string(pad);
    const std::string node = name + variable;
    nodes += Uncached(node.c_str(), 0, 4, port);
    variables += "<pVariable Name=\"" + variable + "\">" + node + "</pVariable>";
    padding += "+" + variable;
  }
  variables += "<pVariable Name=\"B\">" + second + "</pVariable>";
  return nodes + "<IntSwissKnife Name=\"" + name + "\">" + variables + "<Formula>A+0*(0" + padding +
         ")-B</Formula></IntSwissKnife>\n";
}

std::string SkewNodes() {
  return "<Port Name=\"TimestampPort\"><ChunkID>c91613db</ChunkID></Port>\n"
         "<Port Name=\"CounterPort\"><ChunkID>8C0F1CD8</ChunkID><CacheChunkData>Yes</CacheChunkData></Port>\n"
         "<Port Name=\"ExposureEndPort\"><EventID>0004</EventID></Port>\n" +
         Uncached("Timestamp", 0, 8, "TimestampPort") + Uncached("Counter", 0, 4, "CounterPort") +
         Uncached("BlockID", 6, 2, "ExposureEndPort") + Uncached("EventTimestamp", 8, 8, "ExposureEndPort") +
         Skew("ChunkSkew", "TimestampPort", "Timestamp", "Counter") +
         Skew("EventSkew", "ExposureEndPort", "EventTimestamp", "BlockID");
}

// Attaches to the map; returns what hands it one buffer or event.
using Attach = std::function<std::function<void(Bytes&)>(NodeMap&)>;

template <class Adapter>
Attach Messages() {
  return [](NodeMap& map) {
    auto adapter = std::make_shared<Adapter>(&map);
    return
        [adapter](Bytes& message) { adapter->DeliverMessage(message.data(), static_cast<uint32_t>(message.size())); };
  };
}

TEST(AdapterLocking, NodeReadsOnAnotherThreadSeeEachDeliveryWhole) {
  struct Case {
    const char* what;
    const char* feature;
    Attach attach;
    std::array<Bytes, 2> deliveries;
  };
  Case cases[] = {
      {"chunk adapter",
       "ChunkSkew",
       [](NodeMap& map) {
         auto adapter = std::make_shared<CChunkAdapterGEV>(&map);
         return [adapter](Bytes& buffer) { adapter->AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size())); };
       },
       {GevTimestampCounterBuffer(1, 1), GevTimestampCounterBuffer(2, 2)}},
      {"GigE Vision event adapter",
       "EventSkew",
       Messages<CEventAdapterGEV>(),
       {GevEventMessage({{kExposureEndEventId, 0, 1, 1}}),
        GevEventDataMessage({kExposureEndEventId, 0, 2, 2, Bytes(64, 0)})}},
      {"event port",
       "EventSkew",
       [](NodeMap& map) {
         auto port = std::make_shared<CEventPort>(map.GetNode("ExposureEndPort"));
         return [port](Bytes& event) { port->AttachEvent(event.data(), static_cast<int64_t>(event.size())); };
       },
       {GevEventItem({kExposureEndEventId, 0, 1, 1}, false, false),
        GevEventItem({kExposureEndEventId, 0, 2, 2, Bytes(64, 0)}, false, true)}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded(SkewNodes());
    const auto deliver = c.attach(*loaded.map);
    deliver(c.deliveries[0]);
    std::atomic<bool> done{false};
    int torn = 0;
    std::thread reader([&] {
      auto* skew = loaded.Get<IInteger>(c.feature);
      for (int i = 0; i < 20000; ++i) {
        torn += skew->GetValue(false, true) != 0;
        // Lets the deliveries in between reads.
        std::this_thread::yield();
      }
      done = true;
    });
    for (int i = 1; !done; ++i) deliver(c.deliveries[i % 2]);
    reader.join();
    EXPECT_EQ(torn, 0);
  }
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
