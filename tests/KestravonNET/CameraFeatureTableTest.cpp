// The camera feature table and the value sets expanded from it.

#include <KestravonNET/FeatureEnums.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using namespace KestravonNET;

namespace {

struct Feature {
  std::string nodeClass;
  std::string name;
  bool lookedUp;
};

const std::vector<Feature> kFeatures = {
#define KESTRAVON_FEATURE(NodeClass, Name) {#NodeClass, #Name, true},
#define KESTRAVON_UNBOUND_FEATURE(NodeClass, Name) {#NodeClass, #Name, false},
#include <KestravonNET/CameraFeatures.def>
};

struct ValueSet {
  std::string feature;
  std::string countName;
  int32_t count;
  std::string entries;  // as written in the table; empty for the set defined with the image types
};

const std::vector<ValueSet> kValueSets = {
#define KESTRAVON_ENUM_FEATURE(Name, NAME, ...) \
  {#Name, "NUM_" #NAME, static_cast<int32_t>(Name##Enums::NUM_##NAME), #__VA_ARGS__},
#define KESTRAVON_EXTERNAL_ENUM_FEATURE(Name, NAME) \
  {#Name, "NUM_" #NAME, static_cast<int32_t>(Name##Enums::NUM_##NAME), ""},
#include <KestravonNET/CameraFeatures.def>
};

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    item.erase(std::remove_if(item.begin(), item.end(), [](unsigned char c) { return std::isspace(c); }), item.end());
    items.push_back(item);
  }
  return items;
}

TEST(CameraFeatureTable, HoldsEachPropertyOnceWithItsNodeClass) {
  std::map<std::string, int> perClass;
  std::set<std::string> names;
  for (const Feature& feature : kFeatures) {
    ++perClass[feature.nodeClass];
    EXPECT_TRUE(names.insert(feature.name).second) << feature.name;
  }
  EXPECT_EQ((std::map<std::string, int>{{"Integer", 325},
                                        {"Float", 58},
                                        {"Enumeration", 180},
                                        {"BoolNode", 49},
                                        {"StringNode", 16},
                                        {"Command", 37},
                                        {"Register", 2}}),
            perClass);
  EXPECT_EQ(667u, kFeatures.size());
}

TEST(CameraFeatureTable, BindingOrderRunsFromLUTIndexToCxpPoCxpStatus) {
  std::vector<std::string> order;
  for (const Feature& feature : kFeatures) order.push_back(feature.name);
  const std::vector<std::string> first(order.begin(), order.begin() + 6);
  const std::vector<std::string> last(order.end() - 4, order.end());
  EXPECT_EQ(
      (std::vector<std::string>{"LUTIndex", "LUTEnable", "LUTValue", "LUTSelector", "ExposureTime", "AcquisitionStop"}),
      first);
  EXPECT_EQ((std::vector<std::string>{"CxpPoCxpAuto", "CxpPoCxpTurnOff", "CxpPoCxpTripReset", "CxpPoCxpStatus"}), last);
  // The one property never looked up, an Integer, right after GevSCDA.
  std::vector<std::string> unbound;
  for (const Feature& feature : kFeatures)
    if (!feature.lookedUp) unbound.push_back(feature.nodeClass + " " + feature.name);
  EXPECT_EQ(std::vector<std::string>{"Integer GevSCPDirection"}, unbound);
  const auto scda = std::find(order.begin(), order.end(), "GevSCDA");
  ASSERT_NE(order.end(), scda);
  EXPECT_EQ("GevSCPDirection", *(scda + 1));
}

TEST(FeatureValueSets, OnePerEnumerationWithItsCountMemberLast) {
  std::vector<std::string> enumerations;
  for (const Feature& feature : kFeatures)
    if (feature.nodeClass == "Enumeration") enumerations.push_back(feature.name);
  std::vector<std::string> features;
  int32_t entries = 0;
  std::map<int32_t, int> bySize;
  for (const ValueSet& set : kValueSets) {
    features.push_back(set.feature);
    std::string upper = set.feature;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ("NUM_" + upper, set.countName);
    if (set.feature != "PixelFormat") {
      // Numbered by position only: no member carries a number of its own.
      EXPECT_EQ(std::string::npos, set.entries.find('=')) << set.feature;
      EXPECT_EQ(set.count, static_cast<int32_t>(Split(set.entries).size())) << set.feature;
    }
    entries += set.count;
    ++bySize[set.count];
  }
  EXPECT_EQ(enumerations, features);
  EXPECT_EQ(180u, kValueSets.size());
  EXPECT_EQ(1461, entries);
  EXPECT_EQ(12, bySize[1]);
  EXPECT_EQ(46, bySize[2]);
  EXPECT_EQ(41, bySize[3]);
  EXPECT_EQ(239, bySize.rbegin()->first);
  EXPECT_EQ(239, static_cast<int32_t>(PixelFormatEnums::NUM_PIXELFORMAT));
}

TEST(FeatureValueSets, MembersAreNumberedFromZeroInTableOrder) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {static_cast<int32_t>(TriggerSourceEnums::Software), 0},
      {static_cast<int32_t>(TriggerSourceEnums::Line0), 1},
      {static_cast<int32_t>(TriggerSourceEnums::Action0), 15},
      {static_cast<int32_t>(TriggerSourceEnums::NUM_TRIGGERSOURCE), 16},
      {static_cast<int32_t>(DeviceTapGeometryEnums::Geometry_2XE_1Y), 5},
      {static_cast<int32_t>(DeviceTapGeometryEnums::Geometry_2X2M_1Y), 24},
      {static_cast<int32_t>(DeviceTapGeometryEnums::NUM_DEVICETAPGEOMETRY), 47},
      {static_cast<int32_t>(LUTSelectorEnums::LUT1), 0},
      {static_cast<int32_t>(LUTSelectorEnums::NUM_LUTSELECTOR), 1},
      {static_cast<int32_t>(PixelFormatInfoSelectorEnums::Polarized16), 217},
      {static_cast<int32_t>(CxpLinkConfigurationStatusEnums::CXP6_X6), 31},
      {static_cast<int32_t>(CxpPoCxpStatusEnums::NUM_CXPPOCXPSTATUS), 3},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].second, cases[i].first) << "case " << i;
  static_assert(std::is_same_v<std::underlying_type_t<PixelFormatEnums>, int32_t>);
  static_assert(std::is_same_v<std::underlying_type_t<TriggerSourceEnums>, int32_t>);
}

}  // namespace
