// Our engine and Aravis's over the same in-process fake camera: both load the
// device's description file, both reach the device's memory, and every
// feature must read alike (kind, access mode, value, range, unit, enumeration
// entries, register address and length), at the start and after writes made
// through either engine. Where Aravis departs from the GenICam standard the
// difference is listed below with the reason, and so are our own known faults;
// anything else fails.
#include "FeatureView.h"

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/Testing/AravisFakeDevice.h>
#include <Kestravon/Testing/RepeatFeatures.h>

#include <arv.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kestravon::Testing {
namespace {

using GenApi::NodeMap;

// A feature of "*" stands for every feature whose field Aravis reads as
// `aravis` (a row that covers one behaviour of Aravis wherever it shows).
struct Departure {
  const char* feature;
  const char* field;
  const char* reason;
  const char* aravis = nullptr;
};

bool Matches(const Departure& k, const std::string& feature, const std::string& field, const std::string& aravis) {
  if (field != k.field) return false;
  if (std::string(k.feature) == "*") return k.aravis != nullptr && aravis == k.aravis;
  return feature == k.feature;
}

const char* const kNoFloatInc =
    "Aravis gives a Float without an increment the smallest normal double as increment; it has none";

const char* const kDefaultNameSpace =
    "Aravis puts a node without a NameSpace attribute in the standard name space; the attribute's default is "
    "Custom";

// Where Aravis reads otherwise than the GenICam standard says.
const Departure kAravisDepartures[] = {
    {"PayloadSize", "min", "Aravis fails to read the minimum of an IntSwissKnife; it is the full 64-bit range"},
    {"PayloadSize", "max", "Aravis fails to read the maximum of an IntSwissKnife; it is the full 64-bit range"},
    {"PayloadSize", "inc", "Aravis fails to read the increment of an IntSwissKnife; it is 1"},
    {"StructEntry_0_15", "inc", "Aravis fails to read the increment of a struct entry; it is 1"},
    {"StructEntry_0_31", "inc", "Aravis fails to read the increment of a struct entry; it is 1"},
    {"StructEntry_15", "inc", "Aravis fails to read the increment of a struct entry; it is 1"},
    {"StructEntry_16_31", "inc", "Aravis fails to read the increment of a struct entry; it is 1"},
    {"AcquisitionFrameRate", "inc", kNoFloatInc},
    {"AcquisitionFrameRateConverter", "inc", kNoFloatInc},
    {"ExposureTimeAbs", "inc", kNoFloatInc},
    {"ExposureTimeAbsConverter", "inc", kNoFloatInc},
    {"Device", "access",
     "Aravis gives a port node without an AccessMode element read-only; a port node has the access mode of the "
     "port connected to it, read-write here"},
    {"TestBoolean", "value",
     "Aravis reads every value other than OnValue as false; a register holding neither OnValue nor OffValue "
     "(the test register's default) is not a Boolean value, and we refuse the read"},
    {"*", "representation",
     "Aravis has no representation where the element is absent; a number's default representation is PureNumber",
     "undefined"},
    {"AcquisitionFrameRate", "namespace", kDefaultNameSpace},
    {"AcquisitionFrameRateConverter", "namespace", kDefaultNameSpace},
    {"TLParamsLocked", "namespace", kDefaultNameSpace},
};

// Where we read otherwise than the standard says: known faults of our engine,
// listed until they are fixed.
const std::vector<Departure> kOurFaults = {};

bool IsDeparture(const Difference& d) {
  for (const auto& k : kAravisDepartures)
    if (Matches(k, d.feature, d.field, d.aravis)) return true;
  for (const auto& k : kOurFaults)
    if (Matches(k, d.feature, d.field, d.aravis)) return true;
  return false;
}

std::string Describe(const std::vector<Difference>& differences, const std::string& when) {
  std::string text;
  for (const auto& d : differences)
    if (!IsDeparture(d))
      text +=
          "  " + when + ": " + d.feature + "." + d.field + ": ours \"" + d.ours + "\", Aravis \"" + d.aravis + "\"\n";
  return text;
}

// Aravis checks neither ranges nor access modes unless told to; the standard
// wants both.
void CheckLikeTheStandard(ArvGc* genicam) {
  arv_gc_set_range_check_policy(genicam, ARV_RANGE_CHECK_POLICY_ENABLE);
  arv_gc_set_access_check_policy(genicam, ARV_ACCESS_CHECK_POLICY_ENABLE);
}

enum class By { Ours, Aravis, Both };

struct Step {
  By by;
  const char* feature;
  const char* value;
};

class AravisComparison : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    device_ = AravisFakeDevice::Open(reason);
    if (device_ == nullptr) GTEST_SKIP() << reason;
    genicam_ = device_->Genicam();
    ASSERT_NE(genicam_, nullptr);
    CheckLikeTheStandard(genicam_);
    port_ = std::make_unique<AravisPort>(*device_);
    map_ = std::make_shared<NodeMap>();
    map_->LoadXMLFromBuffer(device_->Xml().data(), device_->Xml().size());
    ASSERT_TRUE(map_->Connect(port_.get()));
  }

  void TearDown() override {
    map_.reset();
    port_.reset();
    device_.reset();
  }

  std::vector<Difference> Differences() { return Compare(ReadOurs(*map_), ReadAravis(genicam_)); }

  // Runs one write; a write through Aravis changes the device behind our
  // engine's back, so our cached values are dropped. A write through both
  // engines compares whether each accepted it.
  std::vector<Difference> Apply(const Step& step) {
    std::vector<Difference> differences;
    std::string ours, aravis;
    if (step.by != By::Aravis) ours = WriteOurs(*map_, step.feature, step.value);
    if (step.by != By::Ours) {
      aravis = WriteAravis(genicam_, step.feature, step.value);
      map_->InvalidateNodes();
    }
    const auto status = [](const std::string& error) { return error.empty() ? std::string("ok") : "!" + error; };
    if (step.by == By::Both && ours.empty() != aravis.empty())
      differences.push_back({step.feature, "write", status(ours), status(aravis)});
    if (step.by == By::Ours && !ours.empty()) differences.push_back({step.feature, "write", status(ours), "-"});
    if (step.by == By::Aravis && !aravis.empty()) differences.push_back({step.feature, "write", "-", status(aravis)});
    return differences;
  }

  std::unique_ptr<AravisFakeDevice> device_;
  ArvGc* genicam_ = nullptr;
  std::unique_ptr<AravisPort> port_;
  std::shared_ptr<NodeMap> map_;
};

TEST_F(AravisComparison, EveryFeatureReadsAlike) {
  const std::string unexplained = Describe(Differences(), "at start");
  EXPECT_TRUE(unexplained.empty()) << unexplained;
}

// The larger files the benchmarks use: the features again under new names
// ("Width_1" beside "Width"), on the same registers. Both engines load the same
// text and must read the copies alike; only reads, since a write through one
// copy leaves the other's cached value behind, as the file asks for.
TEST_F(AravisComparison, CopiesOfTheFeaturesReadAlike) {
  const std::string xml = RepeatFeatures(device_->Xml(), 1);
  NodeMap ours;
  ours.LoadXMLFromBuffer(xml.data(), xml.size());
  ASSERT_TRUE(ours.Connect(port_.get()));
  ArvGc* aravis = arv_gc_new(device_->Device(), xml.data(), xml.size());
  ASSERT_NE(aravis, nullptr);
  CheckLikeTheStandard(aravis);
  const Snapshot oursRead = ReadOurs(ours);
  const Snapshot aravisRead = ReadAravis(aravis);
  g_object_unref(aravis);
  EXPECT_GT(oursRead.size(), 2 * ReadOurs(*map_).size() - 2);  // every feature but the port twice
  std::vector<Difference> differences = Compare(oursRead, aravisRead);
  // A copy's difference is listed under the original's name.
  const Snapshot originals = ReadAravis(genicam_);
  for (auto& d : differences)
    if (d.feature.size() > 2 && d.feature.ends_with("_1") && !originals.count(d.feature))
      d.feature.resize(d.feature.size() - 2);
  const std::string unexplained = Describe(differences, "in the copies");
  EXPECT_TRUE(unexplained.empty()) << unexplained;
}

struct WriteCase {
  const char* name;
  std::vector<Step> steps;
};

// Each case starts from a freshly opened device. Writes through our engine
// also check that dependents (PayloadSize, the converters, the Boolean over
// TestRegister, the struct entries) are invalidated; nodes whose value lives
// in the description itself (TriggerSelectorInteger, TLParamsLocked) are
// written through both engines.
const WriteCase kWrites[] = {
    {"WidthOurs", {{By::Ours, "Width", "640"}}},
    {"WidthAravis", {{By::Aravis, "Width", "1024"}}},
    {"HeightAndOffsets", {{By::Ours, "Height", "480"}, {By::Aravis, "OffsetX", "16"}, {By::Ours, "OffsetY", "8"}}},
    {"Binning", {{By::Ours, "BinningHorizontal", "2"}, {By::Aravis, "BinningVertical", "4"}}},
    {"PixelFormatOurs", {{By::Ours, "PixelFormat", "RGB8"}}},
    {"PixelFormatAravis", {{By::Aravis, "PixelFormat", "Mono16"}}},
    {"Gain", {{By::Ours, "GainRaw", "7"}, {By::Aravis, "GainAuto", "Continuous"}}},
    {"ExposureThroughConverter", {{By::Ours, "ExposureTimeAbs", "20000"}}},
    {"FrameRateOurs", {{By::Ours, "AcquisitionFrameRate", "50"}}},
    {"FrameRateAravis", {{By::Aravis, "AcquisitionFrameRate", "12.5"}}},
    {"AcquisitionMode", {{By::Ours, "AcquisitionMode", "SingleFrame"}}},
    {"SelectedTriggerRegisters",
     {{By::Both, "TriggerSelector", "AcquisitionStart"},
      {By::Ours, "TriggerMode", "On"},
      {By::Aravis, "TriggerSource", "Software"}}},
    {"BooleanOverRegister", {{By::Ours, "TestBoolean", "true"}}},
    {"RegisterUnderBoolean", {{By::Aravis, "TestRegister", "123"}}},
    {"StructEntriesOurs", {{By::Ours, "StructEntry_0_15", "4660"}}},
    {"StructEntriesAravis", {{By::Aravis, "StructEntry_16_31", "-2"}}},
    {"StringRegOurs", {{By::Ours, "TestStringReg", "hello"}}},
    {"StringRegAravis", {{By::Aravis, "TestStringReg", "Aravis"}}},
    {"ValueNode", {{By::Both, "TLParamsLocked", "1"}}},
    {"RefusedAboveMax", {{By::Both, "Width", "4096"}}},
    {"RefusedReadOnly", {{By::Both, "SensorWidth", "100"}}},
    {"RefusedUnknownEntry", {{By::Both, "PixelFormat", "Bogus"}}},
};

class AravisComparisonAfterWrites : public AravisComparison, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(AravisComparisonAfterWrites, EveryFeatureStillReadsAlike) {
  std::string unexplained;
  for (const Step& step : GetParam().steps) {
    const std::string when = std::string("after ") + step.feature + "=" + step.value;
    unexplained += Describe(Apply(step), when);
    unexplained += Describe(Differences(), when);
  }
  EXPECT_TRUE(unexplained.empty()) << unexplained;
}

INSTANTIATE_TEST_SUITE_P(Writes, AravisComparisonAfterWrites, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// The tables stay true: each listed difference shows up at the start or after
// one of the writes.
TEST_F(AravisComparison, EveryListedDifferenceOccurs) {
  std::vector<Difference> seen;
  const auto note = [&](const std::vector<Difference>& differences) {
    seen.insert(seen.end(), differences.begin(), differences.end());
  };
  const auto occurs = [&](const Departure& k) {
    for (const auto& d : seen)
      if (Matches(k, d.feature, d.field, d.aravis)) return true;
    return false;
  };
  note(Differences());
  for (const auto& write : kWrites) {
    TearDown();
    SetUp();
    for (const Step& step : write.steps) {
      note(Apply(step));
      note(Differences());
    }
  }
  for (const auto& k : kAravisDepartures)
    EXPECT_TRUE(occurs(k)) << k.feature << "." << k.field << " no longer differs: " << k.reason;
  for (const auto& k : kOurFaults) EXPECT_TRUE(occurs(k)) << k.feature << "." << k.field << " is fixed: " << k.reason;
}

}  // namespace
}  // namespace Kestravon::Testing
