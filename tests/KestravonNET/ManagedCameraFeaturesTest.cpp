/*
 * Checks how a camera object's typed feature properties follow its node map: bound at Init, kept
 * through DeInit and Dispose, replaced at the next Init. The feature list CameraFeatures.def is
 * expanded twice, once to read the camera's properties and once to ask the map which of them
 * should be bound, and the results are compared. Virtual cameras supply a large real map, while a
 * fake device with altered XML supplies a node of the wrong kind.
 */
#include "CameraFixture.h"
#include "ManagedImageFixture.h"

#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/NodeMap.h>

#include <algorithm>

using namespace KestravonTest;

namespace {

// The value interface a property's node class stands for.
template <class NodeClass>
struct ValueInterface;
// The primary template is declared but not defined, so a node class used in the .def file without
// a specialisation here stops Bindable from compiling.
template <>
struct ValueInterface<GenApi::Integer> {
  using type = GenApi::IInteger;
};
template <>
struct ValueInterface<GenApi::Float> {
  using type = GenApi::IFloat;
};
template <>
struct ValueInterface<GenApi::Enumeration> {
  using type = GenApi::IEnum;
};
template <>
struct ValueInterface<GenApi::BoolNode> {
  using type = GenApi::IBool;
};
template <>
struct ValueInterface<GenApi::StringNode> {
  using type = GenApi::IString;
};
template <>
struct ValueInterface<GenApi::Command> {
  using type = GenApi::ICommand;
};
template <>
struct ValueInterface<GenApi::Register> {
  using type = GenApi::IRegister;
};

// Every typed feature of a camera, as (name, bound object or null).
std::vector<std::pair<std::string, std::shared_ptr<GenApi::Node>>> Features(const IManagedCamera& camera) {
  std::vector<std::pair<std::string, std::shared_ptr<GenApi::Node>>> features;
// The macro is defined again, differently, in Bindable with no #undef in between, so the list file
// has to undefine it at its end.
#define KESTRAVON_FEATURE(NodeClass, Name) features.emplace_back(#Name, camera.Name());
#include <KestravonNET/CameraFeatures.def>
  return features;
}

// The names of the features a binding over map is expected to bind: those
// whose node the map has, of the property's kind, but GevSCPDirection.
std::vector<std::string> Bindable(GenApi::INodeMap& map) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name, bool ofItsKind) {
    if (ofItsKind && name != "GevSCPDirection") names.push_back(name);
  };
// A node of another kind fails the cast, and a null from the map casts to null as well, so wrong
// kind and absence both leave the name out.
#define KESTRAVON_FEATURE(NodeClass, Name) \
  add(#Name, std::dynamic_pointer_cast<ValueInterface<GenApi::NodeClass>::type>(map[#Name]) != nullptr);
#include <KestravonNET/CameraFeatures.def>
  return names;
}

// Keeps the order of the .def file, as Bindable does, so the two vectors can be compared directly
// without sorting.
std::vector<std::string> Bound(const IManagedCamera& camera) {
  std::vector<std::string> names;
  for (const auto& [name, node] : Features(camera))
    if (node) names.push_back(name);
  return names;
}

class VirtualCameraFeatures : public VirtualCameraSystem {};

// A fake device whose Gain is an integer and which has GevSCPDirection.
class FakeCameraFeatures : public FakeCameraSystem {
 protected:
  void SetUp() override {
    FakeCameraSystem::SetUp();
    std::string xml = Kestravon::Testing::kFakeDeviceXml;
    const std::string extra = R"(
  <Integer Name="Gain" NameSpace="Standard"><Value>3</Value><Min>0</Min><Max>10</Max></Integer>
  <Integer Name="GevSCPDirection" NameSpace="Standard"><Value>1</Value></Integer>
  <Float Name="ExposureTime" NameSpace="Standard"><Value>100</Value><Min>1</Min><Max>1000</Max></Float>
  <Port Name="Device"/>)";
    // The replacement text ends with the same Port element, so the new nodes land in front of it
    // and the port stays. If the searched text were absent, find would return npos and replace
    // would throw, failing the test instead of running it on unaltered XML.
    xml.replace(xml.find("\n  <Port Name=\"Device\"/>"), std::string("\n  <Port Name=\"Device\"/>").size(), extra);
    fake_->Core("if0-dev0")->xml = xml;
  }
};

}  // namespace

TEST_F(VirtualCameraFeatures, InitBindsEveryFeatureTheCameraHasAndNothingBefore) {
  const auto camera = system_->GetCameras().at(1);  // the colour camera
  EXPECT_TRUE(Bound(*camera).empty()) << "every property is null before Init";
  const auto map = camera->Init();

  const std::vector<std::string> bound = Bound(*camera);
  EXPECT_EQ(Bindable(*map), bound);
  // Two empty lists would also compare equal, so this makes sure that the comparison above covered
  // a real set of features.
  EXPECT_GT(bound.size(), 100u);
  for (const auto& [name, node] : Features(*camera)) {
    if (!node) continue;
    const auto cached = std::dynamic_pointer_cast<GenApi::Node>((*map)[name]);
    EXPECT_EQ(cached->Handle(), node->Handle()) << name << " is bound to the node of its name";
    EXPECT_NE(cached, node) << name << " is a new object, not the map's own";
    EXPECT_EQ(map, node->NodeMap()) << name;
  }
  EXPECT_EQ(nullptr, camera->Test0001()) << "a feature the camera lacks";
  EXPECT_EQ("BayerRG8", camera->PixelFormat()->ToString());
  EXPECT_DOUBLE_EQ(camera->ExposureTime()->Value(),
                   std::dynamic_pointer_cast<GenApi::IFloat>((*map)["ExposureTime"])->Value());
  // The write goes through the property and the read through the map's own object; they agree
  // because both reach the same underlying node.
  camera->Width()->Value(128);
  EXPECT_EQ(128, std::dynamic_pointer_cast<GenApi::IInteger>((*map)["Width"])->Value());
}

TEST_F(VirtualCameraFeatures, DeInitLeavesThePropertiesWhoseNodesThenReportThemselvesDisposed) {
  const auto camera = system_->GetCameras().at(0);
  camera->Init();
  const auto exposure = camera->ExposureTime();
  ASSERT_TRUE(exposure);
  const auto before = Features(*camera);
  camera->DeInit();
  EXPECT_EQ(exposure, camera->ExposureTime());
  const auto after = Features(*camera);
  // Compares shared pointers, so it proves that the same objects are still there, nulls included.
  // A property that is not null after DeInit is therefore no sign that its node can still be used.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end())) << "no property changed";
  EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { exposure->Value(); }));
  camera->Dispose();
  EXPECT_EQ(exposure, camera->ExposureTime()) << "disposal leaves them too";
}

TEST_F(VirtualCameraFeatures, ASecondInitRebindsEveryPropertyToNewObjects) {
  const auto camera = system_->GetCameras().at(0);
  camera->Init();
  const auto width = camera->Width();
  camera->ExposureTime(nullptr);
  camera->Gain(nullptr);
  camera->DeInit();
  camera->Init();
  ASSERT_TRUE(camera->ExposureTime()) << "bound again after the application set it to null";
  EXPECT_TRUE(camera->Gain());
  // The local width keeps the first object alive, so the new one cannot reuse its address and the
  // pointers differ only if Init really made another object.
  EXPECT_NE(width, camera->Width());
  camera->Width()->Value(96);
  EXPECT_EQ(96, camera->Width()->Value());
  EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { width->Value(); }))
      << "the object of the first binding stays with its disposed map";
}

TEST_F(FakeCameraFeatures, AFeatureOfAnotherKindAndGevSCPDirectionAreNull) {
  const auto camera = Camera(0);
  const auto map = camera->Init();
  ASSERT_TRUE((*map)["Gain"]);
  ASSERT_TRUE((*map)["GevSCPDirection"]);
  EXPECT_EQ(nullptr, camera->Gain()) << "an integer node is no Float";
  EXPECT_EQ(nullptr, camera->GevSCPDirection()) << "never looked up";
  EXPECT_DOUBLE_EQ(100.0, camera->ExposureTime()->Value());
  // The expected names stand in the order of the .def file, not that of the XML. Gain is missing
  // because its integer node does not offer IFloat.
  EXPECT_EQ((std::vector<std::string>{"ExposureTime", "AcquisitionStop", "AcquisitionStart", "EventTest",
                                      "TLParamsLocked", "Width"}),
            Bound(*camera));

  const auto debug = log_->At(ManagedLoggingLevel::LOG_LEVEL_DEBUG);
  EXPECT_NE(debug.end(), std::find(debug.begin(), debug.end(), "Node with given name not present: Test0001"));
  EXPECT_EQ(debug.end(), std::find(debug.begin(), debug.end(), "Node with given name not present: GevSCPDirection"));
}
