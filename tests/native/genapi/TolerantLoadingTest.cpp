// Description files that bend the schema in single nodes load: the fault stays
// with its node and what reads it, each deviation is logged once and listed
// with its line, and a strict load refuses the file listing them all.

#include "GenApiFixture.h"

#include <Kestravon/Event.h>
#include <Kestravon/LoggingEventData.h>
#include <Kestravon/System.h>
#include <Kestravon/Testing/FakeProducer.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Kestravon::GenApi::Testing {
namespace {

// The deviations cameras ship, each in a node of its own, beside nodes that
// read them and nodes that do not.
const char* const kDeviations = R"(<Category Name="Root"><pFeature>Knife</pFeature><pFeature>Plain</pFeature></Category>
<Integer Name="Global"><Streamable/><Value>3</Value></Integer>
<IntReg Name="Raw"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Signed</Sign></IntReg>
<Converter Name="Half"><FormulaTo>FROM * 2</FormulaTo><FormulaFrom>TO / 2</FormulaFrom><pValue>Raw</pValue></Converter>
<Integer Name="Rounded"><pValue>Half</pValue></Integer>
<IntSwissKnife Name="Knife"><pVariable Name="X">Global</pVariable><Formula>X + Y</Formula></IntSwissKnife>
<Integer Name="Top"><pValue>Knife</pValue></Integer>
<Integer Name="Plain"><pValue>Global</pValue></Integer>)";

// Only messages of exactly warning priority are kept, in the order they arrive, so the tests can
// compare them one by one with the list of deviations.
class RecordingLoggingEvent : public LoggingEvent {
 public:
  // Unregistering has to happen in this destructor: once it has finished, warnings is gone and a
  // late message could no longer be handled by this class.
  ~RecordingLoggingEvent() override { UnregisterFromAll(); }
  void OnLogEvent(LoggingEventDataPtr data) override {
    if (data->GetPriority() == LOG_LEVEL_WARN) warnings.emplace_back(data->GetLogMessage());
  }
  std::vector<std::string> warnings;
};

// Warnings of the native log while it lives.
class LogCapture {
 public:
  // Members are built in declaration order and not in the order written here: event, env_,
  // system_, then level_. The level is read through system_, so system_ must stay declared before
  // level_, and env_ before system_ so that the environment is set when GetInstance runs. The old
  // level is saved before the body changes it.
  LogCapture() : level_(system_->GetLoggingEventPriorityLevel()) {
    system_->RegisterLoggingEvent(event);
    system_->SetLoggingEventPriorityLevel(LOG_LEVEL_WARN);
  }
  // The previous level is put back for later tests, and the event is unregistered while it still
  // exists, since members are destroyed only after this body.
  ~LogCapture() {
    system_->SetLoggingEventPriorityLevel(level_);
    system_->UnregisterLoggingEvent(event);
  }
  RecordingLoggingEvent event;

 private:
  Kestravon::Testing::ScopedEnv env_{"KESTRAVON_PRODUCERS", ""};
  SystemPtr system_ = System::GetInstance();
  int32_t level_;
};

// Runs the call and returns the text of the error it raises, also checking that the code is
// GENICAM_ERR_PROPERTY. A call that succeeds returns "no error", so a later Contains check fails
// with a readable text. Exceptions of other types pass through.
std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Kestravon::Exception& error) {
    EXPECT_EQ(error.GetError(), GENICAM_ERR_PROPERTY) << error.GetErrorMessage();
    return error.GetErrorMessage();
  }
  return "no error";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TolerantLoading, TheDeviationsCamerasShipLoadEachLoggedOnceWithItsLine) {
  LogCapture log;
  Loaded loaded(kDeviations);
  LoadDeviationList_t deviations;
  loaded.map->GetLoadDeviations(deviations);
  struct Expected {
    const char* node;
    const char* element;
    uint32_t line;
    const char* says;
  } expected[] = {
      {"Global", "Streamable", 5, "'' is not a valid Streamable; the element takes its default"},
      {"Rounded", "pValue", 8, "read as an integer, rounded to the nearest"},
      {"Knife", "Formula", 9, "'Y'"},
  };
  // Both sizes are asserted before the loop, which uses one index for the deviations, the expected
  // rows and the warnings.
  ASSERT_EQ(deviations.size(), std::size(expected));
  ASSERT_EQ(log.event.warnings.size(), std::size(expected));
  for (size_t i = 0; i < deviations.size(); ++i) {
    EXPECT_EQ(deviations[i].NodeName.str(), expected[i].node);
    EXPECT_EQ(deviations[i].ElementName.str(), expected[i].element);
    EXPECT_EQ(deviations[i].Line, expected[i].line);
    const std::string message = deviations[i].Message.str();
    EXPECT_EQ(message.rfind(std::string(expected[i].node) + ": <" + expected[i].element + "> at line " +
                                std::to_string(expected[i].line) + ": ",
                            0),
              0u)
        << message;
    EXPECT_TRUE(Contains(message, expected[i].says)) << message;
    // The log carries the same message as the list, in the same order, with the loader's prefix in
    // front.
    EXPECT_EQ(log.event.warnings[i], "[GenApi::Loader] " + message);
  }
}

TEST(TolerantLoading, EachDeviationOfAFileWithManyNamesItsOwnLine) {
  // The formula's fault is found when the nodes finish, after the faults of
  // the nodes below it: its line is asked for last, with few deviations
  // before it and with many.
  for (const uint32_t count : {5u, 40u}) {
    SCOPED_TRACE(count);
    std::string nodes = "<IntSwissKnife Name=\"Knife\"><Formula>Y</Formula></IntSwissKnife>\n\n";
    std::map<std::string, uint32_t> expected{{"Knife", 4}};  // the nodes start at line 4
    for (uint32_t k = 0; k < count; ++k) {
      const std::string name = "N" + std::to_string(k);
      nodes += "<Integer Name=\"" + name + "\">\n  <Streamable/>\n  <Value>1</Value>\n</Integer>\n";
      expected[name] = 7 + 4 * k;
    }
    Loaded loaded(nodes);
    LoadDeviationList_t deviations;
    loaded.map->GetLoadDeviations(deviations);
    // Keying by node name leaves the order of the deviations out of the comparison, while a
    // missing or an extra node still makes the maps differ.
    std::map<std::string, uint32_t> lines;
    for (const LoadDeviation& deviation : deviations) {
      lines[deviation.NodeName.str()] = deviation.Line;
      EXPECT_TRUE(Contains(deviation.Message.str(), "> at line " + std::to_string(deviation.Line) + ": "))
          << deviation.Message.str();
    }
    EXPECT_EQ(lines, expected);
  }
}

TEST(TolerantLoading, AFaultyNodeAndWhatReadsItFailWhenUsedAndTheRestWorks) {
  Loaded loaded(kDeviations);
  // The empty keyword takes its default.
  INode* global = loaded.map->GetNode("Global");
  EXPECT_FALSE(global->IsStreamable());
  EXPECT_EQ(loaded.Get<IInteger>("Global")->GetValue(), 3);
  EXPECT_EQ(loaded.Get<IInteger>("Plain")->GetValue(), 3);
  // The formula with an undeclared variable fails, naming it, and so does
  // the node that reads it.
  const std::string knife = MessageOf([&] { loaded.Get<IInteger>("Knife")->GetValue(); });
  EXPECT_TRUE(Contains(knife, "Knife: ")) << knife;
  EXPECT_TRUE(Contains(knife, "<Formula> at line 9: ")) << knife;
  EXPECT_TRUE(Contains(knife, "'Y'")) << knife;
  // Asking for the access mode fails with the very same text as reading the value: the fault
  // belongs to the node and not to one operation.
  EXPECT_EQ(MessageOf([&] { loaded.map->GetNode("Knife")->GetAccessMode(); }), knife);
  // The error of a dependent node leads from itself to the cause: first Top, then Knife, then the
  // line of the formula. GetMin is used to show that the range fails as well as the value.
  const std::string top = MessageOf([&] { loaded.Get<IInteger>("Top")->GetMin(); });
  EXPECT_TRUE(Contains(top, "Top: ")) << top;
  EXPECT_TRUE(Contains(top, "depends on Knife")) << top;
  EXPECT_TRUE(Contains(top, "<Formula> at line 9: ")) << top;
  // Browsing stays possible: names, texts, and the category that lists it.
  EXPECT_EQ(loaded.map->GetNode("Knife")->GetDisplayName().str(), "Knife");
  FeatureList_t features;
  loaded.Get<ICategory>("Root")->GetFeatures(features);
  EXPECT_EQ(features.size(), 2u);
}

// Half reads Raw divided by 2, and Rounded turns that into an integer. Exact halves go away from
// zero: raw 5 is 2.5 and gives 3, raw -5 is -2.5 and gives -3, raw 1 is 0.5 and gives 1.
TEST(TolerantLoading, AnIntegerOverAFloatSeesItRoundedToTheNearest) {
  Loaded loaded(kDeviations);
  auto* rounded = loaded.Get<IInteger>("Rounded");
  auto* half = loaded.Get<IFloat>("Half");
  struct Case {
    int32_t raw;
    int64_t seen;
  } cases[] = {{5, 3}, {4, 2}, {-5, -3}, {-3, -2}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    // The cast keeps the bit pattern, so Raw, which is declared signed, reads the negative number
    // back.
    loaded.port.SetU32(0, static_cast<uint32_t>(c.raw));
    // The port's memory was changed without the node map taking part, so cached values must be
    // dropped before the next read.
    loaded.map->InvalidateNodes();
    EXPECT_EQ(rounded->GetValue(), c.seen) << c.raw;
  }
  // Writes pass the integer on as a float; the range is the integers inside the float's.
  rounded->SetValue(7);
  EXPECT_EQ(half->GetValue(), 7.0);
  EXPECT_EQ(static_cast<int32_t>(loaded.port.U32(0)), 14);
  // The lower end is rounded up and the upper end down, so that no integer outside the float's
  // range is offered. Raw's upper limit 2147483647 halves to 1073741823.5, which gives 1073741823.
  EXPECT_EQ(rounded->GetMin(), static_cast<int64_t>(std::ceil(half->GetMin())));
  EXPECT_EQ(rounded->GetMax(), static_cast<int64_t>(std::floor(half->GetMax())));
  EXPECT_EQ(rounded->GetAccessMode(), RW);
}

TEST(TolerantLoading, StrictLoadingRefusesTheFileListingEveryDeviation) {
  NodeMap map;
  map.SetStrictLoading(true);
  EXPECT_TRUE(map.GetStrictLoading());
  std::string message;
  try {
    map.LoadXMLFromString(Describe(kDeviations));
    ADD_FAILURE() << "loaded";
  } catch (const Kestravon::Exception& error) {
    EXPECT_EQ(error.GetError(), GENICAM_ERR_PROPERTY);
    message = error.GetErrorMessage();
  }
  // A refused load leaves no nodes behind, yet the deviations can still be asked for, which the
  // next lines rely on.
  EXPECT_EQ(map.GetNumNodes(), 0u);
  LoadDeviationList_t deviations;
  map.GetLoadDeviations(deviations);
  ASSERT_EQ(deviations.size(), 3u);
  // The error text is this heading followed by the message of each deviation on a line of its own,
  // in list order. The count in the heading matches the size asserted above.
  std::string listed = "The description departs from the schema in 3 places:";
  for (const LoadDeviation& deviation : deviations) listed += "\n" + deviation.Message.str();
  EXPECT_EQ(message, listed);
  // The map stays loadable; tolerant, the same file loads.
  map.SetStrictLoading(false);
  map.LoadXMLFromString(Describe(kDeviations));
  EXPECT_GT(map.GetNumNodes(), 0u);
}

TEST(TolerantLoading, ElementsThatOnlyDescribeOrLinkTakeTheirDefault) {
  // Each row: a node with one faulty element that does not decide its value.
  struct Case {
    const char* label;
    const char* node;
  } cases[] = {
      {"visibility", R"(<Integer Name="A"><Visibility>Everybody</Visibility><Value>1</Value></Integer>)"},
      {"representation", R"(<Integer Name="A"><Value>1</Value><Representation>Fancy</Representation></Integer>)"},
      {"polling time", R"(<Integer Name="A"><PollingTime>soon</PollingTime><Value>1</Value></Integer>)"},
      {"invalidator", R"(<Integer Name="A"><pInvalidator>Nowhere</pInvalidator><Value>1</Value></Integer>)"},
      {"selected", R"(<Integer Name="A"><Value>1</Value><pSelected>Nowhere</pSelected></Integer>)"},
      {"alias", R"(<Integer Name="A"><pAlias>Nowhere</pAlias><Value>1</Value></Integer>)"},
      {"name space", R"(<Integer Name="A" NameSpace="Elsewhere"><Value>1</Value></Integer>)"},
      {"unknown element", R"(<Integer Name="A"><Value>1</Value><Colour>red</Colour></Integer>)"},
      {"category feature", R"(<Category Name="C"><pFeature>Nowhere</pFeature><pFeature>A</pFeature></Category>
                              <Integer Name="A"><Value>1</Value></Integer>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Loaded loaded(c.node);
    EXPECT_EQ(loaded.Get<IInteger>("A")->GetValue(), 1);
    // In the visibility row this is the fallback for an unknown keyword; in the other rows no
    // Visibility is given, and the same default applies.
    EXPECT_EQ(loaded.map->GetNode("A")->GetVisibility(), Beginner);
    LoadDeviationList_t deviations;
    loaded.map->GetLoadDeviations(deviations);
    ASSERT_EQ(deviations.size(), 1u);
    EXPECT_EQ(deviations[0].Line, 4u);
  }
  // This takes the last row, so the category row must stay at the end of the table. The link to
  // Nowhere is dropped and the valid link to A remains.
  Loaded category(cases[std::size(cases) - 1].node);
  FeatureList_t features;
  category.Get<ICategory>("C")->GetFeatures(features);
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0]->GetNode()->GetName().str(), "A");
}

// The formula nested in the register is part of its address, and NOPE is not declared, so no
// address can be computed. The single deviation is filed under R, the node that encloses the
// formula, and Over fails through R without an entry of its own.
TEST(TolerantLoading, AFaultInsideARegisterFormulaMakesTheRegisterUnusable) {
  Loaded loaded(R"(<IntReg Name="R"><Address>0</Address><IntSwissKnife><Formula>NOPE * 4</Formula></IntSwissKnife>
    <Length>4</Length><pPort>Device</pPort></IntReg><Integer Name="Over"><pValue>R</pValue></Integer>)");
  const std::string reg = MessageOf([&] { loaded.Get<IInteger>("R")->GetValue(); });
  EXPECT_TRUE(Contains(reg, "R: The node cannot be used: <Formula> at line 4: ")) << reg;
  const std::string over = MessageOf([&] { loaded.Get<IInteger>("Over")->GetValue(); });
  EXPECT_TRUE(Contains(over, "depends on R")) << over;
  LoadDeviationList_t deviations;
  loaded.map->GetLoadDeviations(deviations);
  ASSERT_EQ(deviations.size(), 1u);
  EXPECT_EQ(deviations[0].NodeName.str(), "R");
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
