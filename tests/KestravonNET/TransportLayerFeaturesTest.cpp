/*
 * Checks the transport-layer tables against pinned numbers and against the features of a fake
 * camera. The two .def files are included with row macros defined here, so the same rows yield
 * text lists of value-set members and row counts. The first test compares counts and chosen
 * enumerator values with literals. The second takes the member lists and holds each against the
 * enumeration feature it belongs to, by name, order and number.
 */
#include "CameraFixture.h"

#include <map>
#include <sstream>

using namespace KestravonTest;

namespace {

// The members of every transport-layer value set, as written in its table.
std::map<std::string, std::vector<std::string>> ValueSets() {
  std::map<std::string, std::vector<std::string>> sets;
  // A set name seen twice would append to one list, because `sets[name]` creates the entry only
  // the first time.
  auto add = [&](const char* name, const char* members) {
    std::vector<std::string>& list = sets[name];
    std::istringstream in(members);
    // `std::ws` drops the blanks after each comma, so "Off, On" gives "Off" and "On". After the
    // last member the stream is at its end, the next getline fails and the loop stops.
    for (std::string member; std::getline(in >> std::ws, member, ',');) list.push_back(member);
  };
// The members are turned into text, not evaluated, so the list holds their spelling. COUNT is not
// passed on and so never appears among the members.
#define KESTRAVON_TL_VALUE_SET(Name, COUNT, ...) add(#Name, #__VA_ARGS__);
#include <KestravonNET/TransportLayerEnums.def>
  return sets;
}

// Each table row expands to one increment. Any name other than "device" or "stream" returns the
// interface count.
size_t Rows(const char* object) {
  size_t device = 0, stream = 0, iface = 0;
#define KESTRAVON_TL_DEVICE_FEATURE(NodeClass, Name) ++device;
#define KESTRAVON_TL_STREAM_FEATURE(NodeClass, Name) ++stream;
#define KESTRAVON_TL_INTERFACE_FEATURE(NodeClass, Name) ++iface;
#include <KestravonNET/TransportLayerFeatures.def>
  return std::string(object) == "device" ? device : std::string(object) == "stream" ? stream : iface;
}

class TransportLayerFeatures : public FakeCameraSystem {};

}  // namespace

TEST_F(TransportLayerFeatures, TheTablesHoldTheirRowsAndTheValueSetsTheirNumbers) {
  EXPECT_EQ(35u, Rows("device"));
  EXPECT_EQ(23u, Rows("stream"));
  EXPECT_EQ(33u, Rows("interface"));
  EXPECT_EQ(12u, ValueSets().size());
  EXPECT_EQ(11, static_cast<int32_t>(StreamTypeEnum::NUMSTREAMTYPE));
  EXPECT_EQ(8, static_cast<int32_t>(DeviceTypeEnum::U3V));
  EXPECT_EQ(2, static_cast<int32_t>(GevCCPEnum::EnumEntry_GevCCP_ControlAccess));
  EXPECT_EQ(4, static_cast<int32_t>(StreamBufferHandlingModeEnum::NewestOnly));
  EXPECT_EQ(5, static_cast<int32_t>(DeviceCurrentSpeedEnum::NUMDEVICECURRENTSPEED));
  EXPECT_EQ(3, static_cast<int32_t>(DeviceAccessStatusEnum::NoAccess));
  EXPECT_EQ(2, static_cast<int32_t>(POEStatusEnum::PowerOn));
  EXPECT_EQ(1, static_cast<int32_t>(GenICamXMLLocationEnum::Host));
}

TEST_F(TransportLayerFeatures, EachValueSetNamesTheEntriesOfItsFeatureInTheirOrder) {
  const auto camera = Camera(0);
  const auto iface = system_->GetInterfaces().at(0);
  const auto device = camera->TLDevice();
  const auto stream = camera->TLStream();
  // DeviceAccessStatusEnum stands here twice because the device and the interface each have that
  // feature; both must agree with the one set.
  const std::pair<const char*, std::shared_ptr<GenApi::Enumeration>> features[] = {
      {"StreamTypeEnum", stream->StreamType()},
      {"StreamDefaultBufferCountModeEnum", stream->StreamDefaultBufferCountMode()},
      {"StreamBufferCountModeEnum", stream->StreamBufferCountMode()},
      {"StreamBufferHandlingModeEnum", stream->StreamBufferHandlingMode()},
      {"DeviceTypeEnum", device->DeviceType()},
      {"DeviceAccessStatusEnum", device->DeviceAccessStatus()},
      {"DeviceAccessStatusEnum", iface->TLInterface()->DeviceAccessStatus()},
      {"GevCCPEnum", device->GevCCP()},
      {"GUIXMLLocationEnum", device->GUIXMLLocation()},
      {"GenICamXMLLocationEnum", device->GenICamXMLLocation()},
      {"DeviceEndianessMechanismEnum", device->DeviceEndianessMechanism()},
      {"DeviceCurrentSpeedEnum", device->DeviceCurrentSpeed()},
      {"POEStatusEnum", iface->TLInterface()->POEStatus()},
  };
  const auto sets = ValueSets();
  for (const auto& [set, feature] : features) {
    ASSERT_TRUE(feature) << set;
    // A copy, since the prefix is stripped in place below. `at` throws for a set name the tables
    // lack.
    std::vector<std::string> members = sets.at(set);
    // C++ members of this set carry a prefix that the feature's entries lack:
    // EnumEntry_GevCCP_ControlAccess is compared as ControlAccess.
    for (std::string& member : members)
      if (member.rfind("EnumEntry_GevCCP_", 0) == 0) member.erase(0, std::string("EnumEntry_GevCCP_").size());
    EXPECT_EQ(members, feature->Symbolics().value_or(std::vector<std::string>{})) << set;
    // A member's position must be its entry's value, so ControlAccess, third in its set, must read
    // 2.
    for (size_t number = 0; number < members.size(); ++number)
      EXPECT_EQ(static_cast<int64_t>(number), feature->GetEntryByName(members[number])->Value()) << set;
  }
}
