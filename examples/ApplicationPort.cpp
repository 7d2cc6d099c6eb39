// A node map loaded from GenICam XML and served by a port the application
// implements: here a register space in memory, as a device simulator or a
// custom transport would provide it.

#include <KestravonNET/KestravonNET.h>

#include <cstring>
#include <iostream>
#include <vector>

using namespace KestravonNET;

// Registers in memory; the node map reads and writes them through this port.
class MemoryPort : public GenApi::IntPtrPort {
 public:
  std::vector<uint8_t> memory = std::vector<uint8_t>(64);
  void Read(void* buffer, int64_t address, int64_t length) override {
    std::memcpy(buffer, memory.data() + address, static_cast<size_t>(length));
  }
  void Write(const void* buffer, int64_t address, int64_t length) override {
    std::memcpy(memory.data() + address, buffer, static_cast<size_t>(length));
  }
  using IntPtrPort::Read;
  using IntPtrPort::Write;
};

constexpr const char* kDescription = R"(<?xml version="1.0"?>
<RegisterDescription ModelName="Memory" VendorName="Example" StandardNameSpace="None"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
  MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="66666666-7777-8888-9999-000000000000"
  xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root"><pFeature>Gain</pFeature><pFeature>Mode</pFeature></Category>
  <IntReg Name="Gain">
    <Address>0x0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess>
  </IntReg>
  <Enumeration Name="Mode">
    <EnumEntry Name="Fast"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Precise"><Value>1</Value></EnumEntry>
    <pValue>ModeReg</pValue>
  </Enumeration>
  <IntReg Name="ModeReg">
    <Address>0x4</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess>
  </IntReg>
  <Port Name="Device"/>
</RegisterDescription>
)";

int main() {
  try {
    const auto map = std::make_shared<GenApi::NodeMap>();
    map->LoadXMLFromString(kDescription);
    const auto port = std::make_shared<MemoryPort>();
    map->Connect(port);

    map->GetNode<GenApi::IInteger>("Gain")->Value(42);
    map->GetNode<GenApi::IEnum>("Mode")->FromString("Precise");
    uint32_t gain = 0, mode = 0;
    std::memcpy(&gain, port->memory.data(), 4);
    std::memcpy(&mode, port->memory.data() + 4, 4);
    std::cout << map->ModelName() << ": Gain register " << gain << ", Mode register " << mode << '\n';
    // And back: a value the device changed reads through the port.
    port->memory[0] = 7;
    std::cout << "Gain reads " << map->GetNode<GenApi::IInteger>("Gain")->Value() << '\n';
    return gain == 42 && mode == 1 ? 0 : 2;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
