/*
 * Loads the XML description of each transport layer module in strict mode and checks it against
 * the feature table, which must name existing feature nodes.
 */
#include <Kestravon/GenApi/GenApi.h>

#include "device/TransportLayer.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kestravon;
using Detail::TLModule;

TEST(TransportLayerXml, EachModuleLoadsStrictlyWithEveryFeatureOfItsTable) {
  struct Case {
    TLModule module;
    size_t features;
  };
  for (const Case& c : {Case{TLModule::Device, 35}, Case{TLModule::Stream, 23}, Case{TLModule::Interface, 33}}) {
    GenApi::NodeMap map;
    map.SetStrictLoading(true);
    map.LoadXMLFromString(Detail::TransportLayerXml(c.module));
    size_t found = 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(Detail::TLFeature::Count); ++i) {
      const auto& info = Detail::InfoOf(static_cast<Detail::TLFeature>(i));
      if (info.module != c.module) continue;
      GenApi::INode* node = map.GetNode(info.name);
      ASSERT_NE(nullptr, node) << info.name;
      EXPECT_TRUE(node->IsFeature()) << info.name;
      ++found;
    }
    // Looking names up cannot notice an entry missing from the table itself; the fixed count does,
    // such as 23 for Stream.
    EXPECT_EQ(c.features, found);
  }
}
