// The camera's feature properties as the camera class declares them, bound
// over node maps loaded from small descriptions.

#include <KestravonNET/CameraFeatures.h>
#include <KestravonNET/Detail/CameraFeatureBinding.h>
#include <KestravonNET/KestravonNET.h>
#include <KestravonNET/ManagedLogger.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace KestravonNET;
using namespace KestravonNET::GenApi;

namespace {

// The interface and the class as the camera declares them.
class FeatureInterface {
 public:
  virtual ~FeatureInterface() = default;
#define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_INTERFACE
#include <KestravonNET/CameraFeatures.def>
};

class FeatureHolder final : public FeatureInterface {
 public:
#define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_ACCESSORS
#include <KestravonNET/CameraFeatures.def>

 private:
#define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_FIELD
#include <KestravonNET/CameraFeatures.def>
};

// Every property through the interface, in binding order.
std::vector<std::pair<std::string, std::shared_ptr<INode>>> Properties(const FeatureInterface& features) {
  std::vector<std::pair<std::string, std::shared_ptr<INode>>> properties;
#define KESTRAVON_FEATURE(NodeClass, Name) properties.emplace_back(#Name, features.Name());
#include <KestravonNET/CameraFeatures.def>
  return properties;
}

std::vector<std::string> BoundNames(const FeatureInterface& features) {
  std::vector<std::string> names;
  for (const auto& [name, node] : Properties(features))
    if (node) names.push_back(name);
  return names;
}

std::string Description(const std::string& nodes) {
  return R"(<?xml version="1.0"?>
<RegisterDescription ModelName="Model" VendorName="Vendor" StandardNameSpace="None"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
  MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="66666666-7777-8888-9999-000000000000"
  xmlns="http://www.genicam.org/GenApi/Version_1_1">
)" + nodes +
         R"(  <Port Name="Device"/>
</RegisterDescription>
)";
}

// A few features of every node class, some of an unexpected kind: Gain and
// LUTIndex are of the other number kind, AcquisitionStop is a boolean.
const std::string kCameraNodes = R"(
  <Float Name="LUTIndex"><Value>0</Value></Float>
  <Float Name="ExposureTime"><Value>1000</Value></Float>
  <Integer Name="Gain"><Value>3</Value></Integer>
  <Integer Name="GevSCDA"><Value>1</Value></Integer>
  <Integer Name="GevSCPDirection"><Value>0</Value></Integer>
  <IntReg Name="Width">
    <Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  </IntReg>
  <Enumeration Name="TriggerSource">
    <EnumEntry Name="Software"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Line0"><Value>1</Value></EnumEntry>
    <Value>1</Value>
  </Enumeration>
  <Enumeration Name="PixelFormat">
    <EnumEntry Name="Mono8"><Value>17301505</Value></EnumEntry>
    <Value>17301505</Value>
  </Enumeration>
  <Boolean Name="LUTEnable"><pValue>Flag</pValue></Boolean>
  <Boolean Name="AcquisitionStop"><pValue>Flag</pValue></Boolean>
  <Integer Name="Flag"><Value>1</Value></Integer>
  <StringReg Name="DeviceModelName">
    <Address>0x20</Address><Length>8</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  </StringReg>
  <Command Name="AcquisitionStart"><pValue>Flag</pValue><CommandValue>1</CommandValue></Command>
  <Register Name="LUTValueAll">
    <Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  </Register>
)";

class CameraFeatureBinding : public ::testing::Test {
 protected:
  void SetUp() override { map->LoadXMLFromString(Description(kCameraNodes)); }
  NativeHandle NativeOf(const std::shared_ptr<INode>& node) {
    return std::dynamic_pointer_cast<GenApi::Node>(node)->Handle();
  }
  std::shared_ptr<NodeMap> map = std::make_shared<NodeMap>();
  FeatureHolder features;
};

TEST_F(CameraFeatureBinding, BindsEachPresentNodeOfItsClassAsANewWrapper) {
  EXPECT_EQ(std::vector<std::string>{}, BoundNames(features));
  Detail::BindCameraFeatures(features, map);
  // Gain, LUTIndex and AcquisitionStop have nodes of another kind;
  // GevSCPDirection is never looked up.
  const std::vector<std::string> bound = {"ExposureTime",    "TriggerSource",    "GevSCDA",
                                          "Width",           "PixelFormat",      "LUTEnable",
                                          "DeviceModelName", "AcquisitionStart", "LUTValueAll"};
  std::vector<std::string> expected;
  for (const auto& [name, node] : Properties(features))
    if (std::find(bound.begin(), bound.end(), name) != bound.end()) expected.push_back(name);
  EXPECT_EQ(expected, BoundNames(features));
  EXPECT_EQ(bound.size(), expected.size());
  for (const auto& [name, node] : Properties(features)) {
    if (!node) continue;
    const std::shared_ptr<INode> cached = (*map)[name];
    EXPECT_NE(cached, node) << name;
    EXPECT_EQ(NativeOf(cached), NativeOf(node)) << name;
  }
  EXPECT_EQ(nullptr, features.GevSCPDirection());
  EXPECT_NE(nullptr, (*map)["GevSCPDirection"]);
  EXPECT_EQ("Line0", features.TriggerSource()->ToString());
  EXPECT_EQ(1000.0, features.ExposureTime()->Value());
}

TEST_F(CameraFeatureBinding, ASecondBindingReplacesWhatTheApplicationSet) {
  Detail::BindCameraFeatures(features, map);
  const std::shared_ptr<Float> first = features.ExposureTime();
  features.ExposureTime(nullptr);
  features.Gain(std::make_shared<Float>(map, NativeOf((*map)["ExposureTime"])));
  Detail::BindCameraFeatures(features, map);
  ASSERT_NE(nullptr, features.ExposureTime());
  EXPECT_NE(first, features.ExposureTime());
  EXPECT_EQ(NativeOf(first), NativeOf(features.ExposureTime()));
  EXPECT_FALSE(first->Disposed());
  EXPECT_EQ(nullptr, features.Gain());
}

TEST_F(CameraFeatureBinding, AnUnusableMapLeavesEveryPropertyNull) {
  auto disposed = std::make_shared<NodeMap>();
  disposed->LoadXMLFromString(Description(kCameraNodes));
  disposed->Dispose();
  const std::vector<std::pair<std::string, std::shared_ptr<NodeMap>>> maps = {
      {"null", nullptr}, {"unbound", std::make_shared<NodeMap>()}, {"disposed", disposed}};
  for (const auto& [label, unusable] : maps) {
    Detail::BindCameraFeatures(features, map);
    ASSERT_FALSE(BoundNames(features).empty());
    EXPECT_NO_THROW(Detail::BindCameraFeatures(features, unusable)) << label;
    EXPECT_EQ(std::vector<std::string>{}, BoundNames(features)) << label;
  }
}

// Collects the object layer's own log lines.
class LogRecorder : public ManagedLoggingEvent {
 public:
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> record) override {
    if (record->Logger() == "KestravonNET") lines.push_back(record->Message());
  }
  std::vector<std::string> lines;
};

TEST(CameraFeatureBindingLog, EveryAbsentFeatureIsLookedUpOnceInBindingOrder) {
  auto map = std::make_shared<NodeMap>();
  map->LoadXMLFromString(Description(""));
  FeatureHolder features;
  auto recorder = std::make_shared<LogRecorder>();
  ManagedLogger::Instance().RegisterLoggingEvent(recorder);
  Detail::BindCameraFeatures(features, map);
  ManagedLogger::Instance().UnregisterLoggingEvent(recorder);
  std::vector<std::string> expected;
  for (const auto& [name, node] : Properties(features))
    if (name != "GevSCPDirection") expected.push_back("Node with given name not present: " + name);
  EXPECT_EQ(666u, expected.size());
  EXPECT_EQ(expected, recorder->lines);
}

}  // namespace
