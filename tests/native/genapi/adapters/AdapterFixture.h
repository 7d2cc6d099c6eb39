#pragma once
// The adapter description loaded into a node map, and helpers to read its
// features and see how a call fails.

#include <Kestravon/Testing/AdapterDescription.h>

#include "genapi/GenApiFixture.h"

#include <functional>
#include <string>

namespace Kestravon::GenApi::Testing {

using namespace Kestravon::Testing;

struct AdapterMap {
  std::unique_ptr<NodeMap> map = std::make_unique<NodeMap>();
  MemoryPort port;

  AdapterMap() {
    map->LoadXMLFromString(AdapterDescription());
    map->Connect(&port);
  }
  template <class T>
  T* Get(const char* name) const {
    INode* node = map->GetNode(name);
    if (node == nullptr) ADD_FAILURE() << "no node " << name;
    return dynamic_cast<T*>(node);
  }
  int64_t Value(const char* name) const { return Get<IInteger>(name)->GetValue(); }
  EAccessMode Mode(const char* name) const { return map->GetNode(name)->GetAccessMode(); }
};

// A node callback that counts its calls.
struct CallCounter {
  int calls = 0;
  void OnChange(INode*) { ++calls; }
};

}  // namespace Kestravon::GenApi::Testing
