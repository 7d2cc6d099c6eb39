#pragma once
// Small description files over a memory port, for the engine's tests.

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::GenApi::Testing {

// A register space in memory that counts its accesses.
class MemoryPort : public IPort {
 public:
  explicit MemoryPort(size_t size = 256) : bytes(size, 0) {}
  EAccessMode GetAccessMode() const override { return mode; }
  void Read(void* buffer, int64_t address, int64_t length) override {
    ++reads;
    Check(address, length);
    std::memcpy(buffer, bytes.data() + address, static_cast<size_t>(length));
  }
  void Write(const void* buffer, int64_t address, int64_t length) override {
    ++writes;
    Check(address, length);
    std::memcpy(bytes.data() + address, buffer, static_cast<size_t>(length));
  }
  void SetU32(size_t address, uint32_t value) { std::memcpy(bytes.data() + address, &value, 4); }
  uint32_t U32(size_t address) const {
    uint32_t value;
    std::memcpy(&value, bytes.data() + address, 4);
    return value;
  }

  std::vector<uint8_t> bytes;
  EAccessMode mode = RW;
  int reads = 0;
  int writes = 0;

 private:
  void Check(int64_t address, int64_t length) const {
    if (address < 0 || length < 0 || static_cast<size_t>(address + length) > bytes.size())
      KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "MemoryPort access out of bounds");
  }
};

// A whole description around the given nodes, with a port named Device.
inline std::string Describe(const std::string& nodes) {
  return "<?xml version=\"1.0\"?>\n"
         "<RegisterDescription ModelName=\"Model\" VendorName=\"Vendor\" ToolTip=\"Tip\" StandardNameSpace=\"GEV\" "
         "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"2\" "
         "MinorVersion=\"3\" SubMinorVersion=\"4\" ProductGuid=\"11111111-2222-3333-4444-555555555555\" "
         "VersionGuid=\"66666666-7777-8888-9999-000000000000\" "
         "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
         "<Port Name=\"Device\"/>\n" +
         nodes + "\n</RegisterDescription>\n";
}

// A loaded map connected to a memory port.
struct Loaded {
  std::unique_ptr<NodeMap> map = std::make_unique<NodeMap>();
  MemoryPort port;

  explicit Loaded(const std::string& nodes) {
    map->LoadXMLFromString(Describe(nodes));
    map->Connect(&port);
  }
  template <class T>
  T* Get(const char* name) const {
    INode* node = map->GetNode(name);
    if (node == nullptr) ADD_FAILURE() << "no node " << name;
    return dynamic_cast<T*>(node);
  }
};

// The error code a call fails with; KESTRAVON_ERR_ERROR-like 0 when it does not fail.
template <class F>
int32_t ErrorOf(F&& call) {
  try {
    call();
  } catch (const Kestravon::Exception& error) {
    return static_cast<int32_t>(error.GetError());
  }
  return 0;
}

inline int32_t Code(Error error) { return static_cast<int32_t>(error); }

}  // namespace Kestravon::GenApi::Testing
