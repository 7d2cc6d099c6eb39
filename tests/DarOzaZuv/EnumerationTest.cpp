/*
 * Checks how an enumeration value, which may hold a name, a number or both, passes between the
 * object layer and a native node. The native nodes are recording doubles: a test acts through the
 * wrapper, then looks up the last native call by name and compares its text and verify flag. Apart
 * from the test of EnumValue alone, the tests share a map with one enumeration of two entries and
 * one without entries.
 */
#include <KestravonNET/Runtime/Exceptions.h>

#include "NodeFixture.h"

namespace KestravonTest {
namespace {

class Enumerations : public BoundMap {
 protected:
  // The order matters: nodes go into nativeMap first, Bind() follows, and only then is the wrapper
  // fetched by name.
  void SetUp() override {
    mode = &nativeMap.Add<rec::RecordingEnumeration>("Mode");
    off = &nativeMap.AddEntry(*mode, "Off", 0);
    on = &nativeMap.AddEntry(*mode, "On", 1);
    nativeMap.Add<rec::RecordingEnumeration>("Empty");
    Bind();
    wrapper = Get<Enumeration>("Mode");
  }

  // Borrowed pointers to the native nodes, used to set values and inspect calls behind the
  // wrapper's back.
  rec::RecordingEnumeration* mode = nullptr;
  rec::RecordingEnumEntry* off = nullptr;
  rec::RecordingEnumEntry* on = nullptr;
  std::shared_ptr<Enumeration> wrapper;
};

TEST(EnumValueForms, EachFormIsReadableOnlyWhenSet) {
  const EnumValue number(5);
  EXPECT_EQ(5, number.Int());
  EXPECT_EQ("System::String value not set.", MessageOf<Runtime::InvalidOperationException>([&] { number.String(); }));
  const EnumValue name("On");
  EXPECT_EQ("On", static_cast<std::string>(name));
  EXPECT_EQ("Integer value not set.", MessageOf<Runtime::InvalidOperationException>([&] { name.Int(); }));
  EnumValue both("On", 1);
  EXPECT_EQ(1, static_cast<int64_t>(both));
  // Passing nullopt clears the name again, so a form that was set at construction can become
  // unreadable later.
  both.String(std::nullopt);
  EXPECT_THROW(both.String(), Runtime::InvalidOperationException);
  EnumValue neither;
  neither.Int(7);
  EXPECT_EQ(7, neither.Int());
}

TEST_F(Enumerations, ValueCarriesTheCurrentEntrysNameAndNumber) {
  const EnumValue value = wrapper->Value();
  EXPECT_EQ("Off", value.String());
  EXPECT_EQ(0, value.Int());
  EXPECT_FALSE(mode->Last("ToString")->verify);
  EXPECT_FALSE(mode->Last("GetIntValue")->verify);
  wrapper->VerifyRead(true);
  // Set directly on the native node, so the wrapper has to read it afresh to answer "On".
  mode->value = 1;
  EXPECT_EQ("On", wrapper->ToString());
  // The last GetIntValue call was unverified above, so a true flag shows that ToString() fetched
  // the number as well, under the new setting.
  EXPECT_TRUE(mode->Last("GetIntValue")->verify);
  EXPECT_EQ(1, static_cast<int64_t>(*wrapper));
}

TEST_F(Enumerations, WritesCheckThatBothFormsNameOneEntry) {
  // One value to write and the native call it should cause. A null operation means that the write
  // must throw before it reaches the node.
  struct Case {
    const char* what;
    EnumValue value;
    const char* operation;  // the native write, or null when the write fails
    std::string written;
    bool verify;
  };
  // When name and number agree, the number is what gets written; FromString is used only when
  // there is no number. "On" with 0 fails because 0 belongs to "Off", and "Standby" fails although
  // 1 alone would be valid.
  const Case cases[] = {
      {.what = "name and matching number",
       .value = EnumValue("On", 1),
       .operation = "SetIntValue",
       .written = "1",
       .verify = true},
      {.what = "number only",
       .value = EnumValue(int64_t{1}),
       .operation = "SetIntValue",
       .written = "1",
       .verify = true},
      {.what = "name only", .value = EnumValue("On"), .operation = "FromString", .written = "On", .verify = true},
      {.what = "name and another entry's number",
       .value = EnumValue("On", 0),
       .operation = nullptr,
       .written = "",
       .verify = false},
      {.what = "name of no entry and a number",
       .value = EnumValue("Standby", 1),
       .operation = nullptr,
       .written = "",
       .verify = false},
      {.what = "neither form", .value = EnumValue(), .operation = nullptr, .written = "", .verify = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, Last and Count would still find the calls of the previous case.
    mode->calls.clear();
    if (c.operation != nullptr) {
      wrapper->Value(c.value);
      ASSERT_NE(nullptr, mode->Last(c.operation));
      EXPECT_EQ(c.written, mode->Last(c.operation)->text);
      EXPECT_EQ(c.verify, mode->Last(c.operation)->verify);
    } else {
      try {
        wrapper->Value(c.value);
        ADD_FAILURE() << "the write went through";
      } catch (const Runtime::ArgumentException& e) {
        EXPECT_EQ("Enum value entries are not consistent!", e.Message());
      } catch (const Runtime::InvalidOperationException&) {
        // This exception type is right only for the value with neither form; an inconsistent pair
        // must raise ArgumentException instead.
        EXPECT_STREQ("neither form", c.what);
      }
      EXPECT_EQ(0, mode->Count("SetIntValue"));
      EXPECT_EQ(0, mode->Count("FromString"));
    }
  }
  // The number is written with VerifyWrite; a name alone always verifies.
  wrapper->VerifyWrite(false);
  wrapper->Value(EnumValue(int64_t{0}));
  EXPECT_FALSE(mode->Last("SetIntValue")->verify);
  wrapper->Value(EnumValue("Off"));
  EXPECT_TRUE(mode->Last("FromString")->verify);
}

TEST_F(Enumerations, AssignmentAndFromStringWriteOneForm) {
  Enumeration& same = (*wrapper = int64_t{1});
  // Assigning a value returns the wrapper itself: it writes to the node and does not rebind or
  // copy the object.
  EXPECT_EQ(wrapper.get(), &same);
  EXPECT_EQ("1", mode->Last("SetIntValue")->text);
  *wrapper = std::string("Off");
  EXPECT_EQ("Off", mode->Last("FromString")->text);
  wrapper->FromString("On");
  EXPECT_EQ("On", mode->Last("FromString")->text);
  // The entry's own text form goes to the entry node, not the enumeration.
  const auto entry = wrapper->GetEntryByName("On");
  ASSERT_NE(nullptr, entry);
  entry->FromString("1");
  EXPECT_EQ("1", on->Last("FromString")->text);
}

TEST_F(Enumerations, EntriesAreNewWrappersEachTime) {
  const auto entries = wrapper->Entries();
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(2u, entries->size());
  EXPECT_EQ("Off", (*entries)[0]->Symbolic());
  EXPECT_EQ(1, (*entries)[1]->Value());
  EXPECT_EQ("On", static_cast<std::string>(*(*entries)[1]));
  // Compares pointers, not contents: a second Entries() call must give different objects. The next
  // check does the same against the map's own object for that node.
  EXPECT_NE((*entries)[0], (*wrapper->Entries())[0]);
  EXPECT_NE(std::static_pointer_cast<INode>((*entries)[0]), (*map)["EnumEntry_Mode_Off"]);
  EXPECT_EQ((std::vector<std::string>{"Off", "On"}), *wrapper->Symbolics());

  // Names match by exact case, and an unknown name gives null, not an exception.
  EXPECT_EQ(nullptr, wrapper->GetEntryByName("off"));
  EXPECT_EQ(nullptr, wrapper->GetEntryByName("Standby"));
  EXPECT_EQ(0, wrapper->GetEntryByName("Off")->Value());

  const auto empty = Get<Enumeration>("Empty");
  // An enumeration without entries gives no list at all, so callers must test has_value() before
  // using the result.
  EXPECT_FALSE(empty->Entries().has_value());
  EXPECT_FALSE(empty->Symbolics().has_value());
  EXPECT_EQ(nullptr, empty->GetEntryByName("Off"));

  // Entry wrappers outlive neither the map's disposal nor their own.
  map->Dispose();
  EXPECT_THROW((*entries)[0]->Symbolic(), Runtime::InvalidOperationException);
}

}  // namespace
}  // namespace KestravonTest
