#pragma once
// The adapter description loaded into a NodeMap, for the chunk and event
// adapter tests of the node layer.

#include <Kestravon/Testing/AdapterDescription.h>
#include <KestravonNET/Base/Exceptions.h>
#include <KestravonNET/GenApi/GenApi.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NodeFixture.h"

namespace KestravonTest {

using namespace Kestravon::Testing;

class AdapterMap : public ::testing::Test {
 protected:
  void SetUp() override { map->LoadXMLFromString(AdapterDescription()); }
  int64_t Value(const char* name) { return map->GetNode<IInteger>(name)->Value(); }
  bool Readable(const char* name) { return (*map)[name]->IsReadable(); }
  std::shared_ptr<PortNode> PortNamed(const char* name) { return map->GetNode<PortNode>(name); }

  std::shared_ptr<KestravonNET::GenApi::NodeMap> map = std::make_shared<KestravonNET::GenApi::NodeMap>();
};

}  // namespace KestravonTest
