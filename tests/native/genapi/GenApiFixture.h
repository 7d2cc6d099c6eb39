#pragma once
// Small description files over a memory port, for the engine's tests.

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>

#include "ErrorCode.h"
#include "NativeMemoryPort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::GenApi::Testing {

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

inline int32_t Code(Error error) { return static_cast<int32_t>(error); }

}  // namespace Kestravon::GenApi::Testing
