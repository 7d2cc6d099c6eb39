/*
 * Checks the wrappers of value nodes, such as integers, floats, booleans, strings and commands,
 * against recording native nodes. Two large tables drive the wrappers and compare the recorded
 * native call with the expected operation, verify flag and text. The remaining tests cover text
 * that is refused, handles of the wrong kind, copies made by conversion, assignment through
 * operators and which native errors are translated. Nodes are added to the native map before Bind,
 * and wrappers are fetched by name afterwards.
 */
#include <KestravonNET/Runtime/Exceptions.h>

#include "NodeFixture.h"

namespace KestravonTest {
namespace {

class ValueNodes : public BoundMap {};

// The wrapper's VerifyRead and VerifyWrite flags count only where the class passes them on. Value
// reads and writes do so for integers, floats, strings and integer registers; booleans do not. The
// integer and float text forms also ignore them, and a command verifies in any case.
TEST_F(ValueNodes, VerifyFlagsReachTheNativeNodeAsEachClassDecides) {
  auto& integer = nativeMap.Add<rec::RecordingInteger>("Int");
  auto& floating = nativeMap.Add<rec::RecordingFloat>("Float");
  auto& boolean = nativeMap.Add<rec::RecordingBoolean>("Bool");
  auto& text = nativeMap.Add<rec::RecordingString>("Text");
  auto& command = nativeMap.Add<rec::RecordingCommand>("Cmd");
  auto& intReg = nativeMap.Add<rec::RecordingIntReg>("IntReg");
  Bind();

  struct Case {
    const char* what;
    rec::RecordingNodeBase* native;
    bool verifyRead, verifyWrite;  // the wrapper's flags
    std::function<void()> act;
    // The native operation the action has to cause. Naming it keeps a case from passing on some
    // other call that happens to carry the same flag.
    const char* operation;
    bool verify;
  };
  const auto i = Get<Integer>("Int");
  const auto f = Get<Float>("Float");
  const auto b = Get<BoolNode>("Bool");
  const auto s = Get<StringNode>("Text");
  const auto c = Get<Command>("Cmd");
  const auto r = Get<IntReg>("IntReg");
  // Where a class ignores a flag, the case sets that flag to the opposite of the expected result.
  // With VerifyRead true, for example, a boolean read must still arrive with verify false; equal
  // values would prove nothing.
  const Case cases[] = {
      {.what = "integer read, VerifyRead set",
       .native = &integer,
       .verifyRead = true,
       .verifyWrite = true,
       .act = [&] { i->Value(); },
       .operation = "GetValue",
       .verify = true},
      {.what = "integer read, default",
       .native = &integer,
       .verifyRead = false,
       .verifyWrite = true,
       .act = [&] { i->Value(); },
       .operation = "GetValue",
       .verify = false},
      {.what = "integer write, VerifyWrite clear",
       .native = &integer,
       .verifyRead = false,
       .verifyWrite = false,
       .act = [&] { i->Value(3); },
       .operation = "SetValue",
       .verify = false},
      {.what = "integer write, default",
       .native = &integer,
       .verifyRead = false,
       .verifyWrite = true,
       .act = [&] { i->Value(3); },
       .operation = "SetValue",
       .verify = true},
      {.what = "integer text out ignores VerifyRead",
       .native = &integer,
       .verifyRead = true,
       .verifyWrite = true,
       .act = [&] { i->ToString(); },
       .operation = "ToString",
       .verify = false},
      {.what = "integer text in ignores VerifyWrite",
       .native = &integer,
       .verifyRead = false,
       .verifyWrite = false,
       .act = [&] { i->FromString("4"); },
       .operation = "FromString",
       .verify = true},
      {.what = "float read",
       .native = &floating,
       .verifyRead = true,
       .verifyWrite = true,
       .act = [&] { f->Value(); },
       .operation = "GetValue",
       .verify = true},
      {.what = "float write",
       .native = &floating,
       .verifyRead = false,
       .verifyWrite = false,
       .act = [&] { f->Value(1.5); },
       .operation = "SetValue",
       .verify = false},
      {.what = "float text in",
       .native = &floating,
       .verifyRead = false,
       .verifyWrite = false,
       .act = [&] { f->FromString("2"); },
       .operation = "FromString",
       .verify = true},
      {.what = "boolean read ignores VerifyRead",
       .native = &boolean,
       .verifyRead = true,
       .verifyWrite = true,
       .act = [&] { b->Value(); },
       .operation = "GetValue",
       .verify = false},
      {.what = "boolean write ignores VerifyWrite",
       .native = &boolean,
       .verifyRead = false,
       .verifyWrite = false,
       .act = [&] { b->Value(true); },
       .operation = "SetValue",
       .verify = true},
      {.what = "string read",
       .native = &text,
       .verifyRead = true,
       .verifyWrite = true,
       .act = [&] { s->Value(); },
       .operation = "GetValue",
       .verify = true},
      {.what = "string write",
       .native = &text,
       .verifyRead = false,
       .verifyWrite = false,
       .act = [&] { s->Value("x"); },
       .operation = "SetValue",
       .verify = false},
      {.what = "command always verifies",
       .native = &command,
       .verifyRead = false,
       .verifyWrite = false,
       .act = [&] { c->Execute(); },
       .operation = "Execute",
       .verify = true},
      {.what = "integer register read",
       .native = &intReg,
       .verifyRead = true,
       .verifyWrite = true,
       .act = [&] { r->Value(); },
       .operation = "GetValue",
       .verify = true},
      {.what = "integer register write",
       .native = &intReg,
       .verifyRead = false,
       .verifyWrite = false,
       .act = [&] { r->Value(9); },
       .operation = "SetValue",
       .verify = false},
  };
  // Held as the common base type so that the loop can set the flags on all of them without knowing
  // which wrapper a case uses.
  const std::shared_ptr<Node> wrappers[] = {i, f, b, s, c, r};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Both flags are set anew for each case, since the wrappers are shared and would otherwise
    // keep the values of the case before.
    for (const auto& w : wrappers) {
      w->VerifyRead(test.verifyRead);
      w->VerifyWrite(test.verifyWrite);
    }
    // Without this, a call left over from an earlier case could satisfy the lookup below.
    test.native->calls.clear();
    test.act();
    const rec::Call* call = test.native->Last(test.operation);
    // Stops the test when the operation was not called, because the next lines use the pointer.
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(test.verify, call->verify);
    // No case asks for the cache to be bypassed, so this flag must stay false whatever the verify
    // flags are.
    EXPECT_FALSE(call->ignoreCache);
  }
}

// How each class turns its value into text and back. Some take the native text as it is; others go
// through the value or translate between True/False and numbers. A read compares the returned
// text, a write the text recorded with the native call.
TEST_F(ValueNodes, TextConversionPerClass) {
  auto& flag = nativeMap.Add<rec::RecordingInteger>("Flag");
  // This representation is what makes an integer node use True and False as its text; the second
  // integer node, left without it, uses the native text.
  flag.representation = native::Boolean;
  auto& number = nativeMap.Add<rec::RecordingInteger>("Number");
  // Set as text only, with no matching value, so a result of "0x2A" can come only from the native
  // text form.
  number.text = "0x2A";
  auto& boolean = nativeMap.Add<rec::RecordingBoolean>("Bool");
  auto& command = nativeMap.Add<rec::RecordingCommand>("Cmd");
  auto& text = nativeMap.Add<rec::RecordingString>("Text");
  Bind();
  const auto flagNode = Get<Integer>("Flag");
  EXPECT_EQ(Representation::Boolean, flagNode->Representation());

  struct Case {
    const char* what;
    std::function<std::string()> act;  // returns the text read, or "" for a write
    rec::RecordingNodeBase* native;
    const char* operation;  // the native write it must make, or null
    std::string written;
    std::string read;
  };
  const Case cases[] = {
      {.what = "boolean integer, 5",
       .act =
           [&] {
             // Any value other than 0 should read as True, so 5 is used instead of the obvious 1.
             flag.value = 5;
             return flagNode->ToString();
           },
       .native = &flag,
       .operation = nullptr,
       .written = "",
       .read = "True"},
      {.what = "boolean integer, 0",
       .act =
           [&] {
             flag.value = 0;
             return flagNode->ToString();
           },
       .native = &flag,
       .operation = nullptr,
       .written = "",
       .read = "False"},
      {.what = "boolean integer from TRUE",
       .act =
           [&] {
             // Letter case does not matter: TRUE is accepted and written as the number 1 through
             // SetValue, not as text.
             flagNode->FromString("TRUE");
             return std::string();
           },
       .native = &flag,
       .operation = "SetValue",
       .written = "1",
       .read = ""},
      {.what = "boolean integer from ' false '",
       .act =
           [&] {
             // Surrounding blanks are ignored as well, so this is written as 0.
             flagNode->FromString(" false ");
             return std::string();
           },
       .native = &flag,
       .operation = "SetValue",
       .written = "0",
       .read = ""},
      {.what = "plain integer uses native text",
       .act = [&] { return Get<Integer>("Number")->ToString(); },
       .native = &number,
       .operation = nullptr,
       .written = "",
       .read = "0x2A"},
      {.what = "plain integer from text",
       .act =
           [&] {
             // A plain integer does not parse the text itself: "17" goes unchanged to the native
             // FromString.
             Get<Integer>("Number")->FromString("17");
             return std::string();
           },
       .native = &number,
       .operation = "FromString",
       .written = "17",
       .read = ""},
      {.what = "boolean node true",
       .act =
           [&] {
             boolean.value = true;
             return Get<BoolNode>("Bool")->ToString();
           },
       .native = &boolean,
       .operation = nullptr,
       .written = "",
       .read = "True"},
      {.what = "boolean node from False",
       .act =
           [&] {
             // A boolean node parses the word and calls SetValue with the result, which is
             // recorded as "0".
             Get<BoolNode>("Bool")->FromString("False");
             return std::string();
           },
       .native = &boolean,
       .operation = "SetValue",
       .written = "0",
       .read = ""},
      {.what = "command from true",
       .act =
           [&] {
             // A command also parses the word but goes through the native text form, so "true"
             // arrives there as "1". Passing the word on unchanged would fail this case.
             Get<Command>("Cmd")->FromString("true");
             return std::string();
           },
       .native = &command,
       .operation = "FromString",
       .written = "1",
       .read = ""},
      {.what = "command from false",
       .act =
           [&] {
             Get<Command>("Cmd")->FromString("False");
             return std::string();
           },
       .native = &command,
       .operation = "FromString",
       .written = "0",
       .read = ""},
      {.what = "command text 3",
       .act =
           [&] {
             // The native text is read as a number: the leading blank is skipped, and 3 counts as
             // True because it is not 0.
             command.text = " 3";
             return Get<Command>("Cmd")->ToString();
           },
       .native = &command,
       .operation = nullptr,
       .written = "",
       .read = "True"},
      {.what = "command text 0",
       .act =
           [&] {
             command.text = "0";
             return Get<Command>("Cmd")->ToString();
           },
       .native = &command,
       .operation = nullptr,
       .written = "",
       .read = "False"},
      {.what = "string reads its value",
       .act =
           [&] {
             // Sets the value and not the native text, which shows that a string node's text is
             // its value.
             text.value = "abc";
             return Get<StringNode>("Text")->ToString();
           },
       .native = &text,
       .operation = nullptr,
       .written = "",
       .read = "abc"},
      {.what = "string writes its value",
       .act =
           [&] {
             // Text goes in through SetValue, not through the native FromString that plain
             // integers use.
             Get<StringNode>("Text")->FromString("xyz");
             return std::string();
           },
       .native = &text,
       .operation = "SetValue",
       .written = "xyz",
       .read = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Calls from earlier cases on the same node must not be mistaken for this case's write.
    c.native->calls.clear();
    // The action runs here, so the recorded call can be looked up only after this line. Writes
    // return an empty string, which matches their empty expected text.
    EXPECT_EQ(c.read, c.act());
    // Reads give no operation and are judged by their returned text alone.
    if (c.operation != nullptr) {
      ASSERT_NE(nullptr, c.native->Last(c.operation));
      EXPECT_EQ(c.written, c.native->Last(c.operation)->text);
    }
  }
}

// Parsing fails before the native node is touched, so the value stays as it was. Only the words
// true and false are accepted on the way in: even "1", the form in which a true command is written
// natively, is refused by a boolean node.
TEST_F(ValueNodes, TextThatIsNoBooleanWritesNothing) {
  auto& flag = nativeMap.Add<rec::RecordingInteger>("Flag");
  flag.representation = native::Boolean;
  auto& boolean = nativeMap.Add<rec::RecordingBoolean>("Bool");
  auto& command = nativeMap.Add<rec::RecordingCommand>("Cmd");
  Bind();
  EXPECT_THROW(Get<Integer>("Flag")->FromString("yes"), Runtime::FormatException);
  EXPECT_THROW(Get<BoolNode>("Bool")->FromString("1"), Runtime::FormatException);
  EXPECT_THROW(Get<Command>("Cmd")->FromString("on"), Runtime::FormatException);
  EXPECT_EQ(0, flag.Count("SetValue"));
  EXPECT_EQ(0, boolean.Count("SetValue"));
  EXPECT_EQ(0, command.Count("FromString"));
  // On the way out a command's native text must be a number, so a word cannot be turned into True
  // or False.
  command.text = "done";
  EXPECT_THROW(Get<Command>("Cmd")->ToString(), Runtime::FormatException);
}

// Each constructor asks the native node for the interface its class needs and refuses the handle
// when that is absent. The message names the missing interface, so it also tells which check
// failed.
TEST_F(ValueNodes, AWrapperOverANodeOfAnotherKindIsRefused) {
  auto& plain = nativeMap.Add<rec::RecordingNode>("Plain");
  auto& floating = nativeMap.Add<rec::RecordingFloat>("Float");
  auto& integer = nativeMap.Add<rec::RecordingInteger>("Int");
  struct Case {
    std::function<void()> make;
    const char* message;
  };
  const auto m = map;
  // The register forms complain about IRegistry. A plain integer node has the integer interface
  // but no register behind it, so IntReg fails on the register part; StringReg over a plain node
  // lacks both and still names the register, so that check comes first. A null handle fails even
  // earlier, as not being a node at all.
  const Case cases[] = {
      {[&] { Integer(m, &plain); }, "The given handle is not a valid IInteger object"},
      {[&] { IntReg(m, &integer); }, "The given handle is not a valid IRegistry object"},
      {[&] { Float(m, &plain); }, "The given handle is not a valid IFloat object"},
      {[&] { FloatReg(m, &floating); }, "The given handle is not a valid IRegistry object"},
      {[&] { BoolNode(m, &plain); }, "The given handle is not a valid IBoolean object"},
      {[&] { StringNode(m, &plain); }, "The given handle is not a valid IString object"},
      {[&] { StringReg(m, &plain); }, "The given handle is not a valid IRegistry object"},
      {[&] { Command(m, &plain); }, "The given handle is not a valid ICommand object"},
      {[&] { Enumeration(m, &plain); }, "The given handle is not a valid IEnumeration object"},
      {[&] { EnumEntry(m, &plain); }, "The given handle is not a valid IEnumEntry object"},
      {[&] { Register(m, &plain); }, "The given handle is not a valid IRegistry object"},
      {[&] { Category(m, &plain); }, "The given handle is not a valid ICategory object"},
      {[&] { PortNode(m, &plain); }, "The given handle is not a valid IPort object"},
      {[&] { Integer(m, nullptr); }, "The given handle is not a valid INode object"},
  };
  // The wrappers are temporaries that never finish construction, so nothing needs to be disposed.
  for (const Case& c : cases) EXPECT_EQ(c.message, MessageOf<Runtime::InvalidCastException>(c.make));
}

TEST_F(ValueNodes, ConversionConstructorMakesAnIndependentWrapperWithTheSameFlags) {
  auto& native = nativeMap.Add<rec::RecordingInteger>("Int");
  Bind();
  const auto cached = Get<Integer>("Int");
  // Both flags are moved away from the values called default in the verify table, write true and
  // read false; a copy that merely started with defaults would be noticed.
  cached->VerifyWrite(false);
  cached->VerifyRead(true);
  // Built from the other wrapper, not from a handle, so the native node, the map and the flags all
  // come from the source.
  const auto copy = std::make_shared<Integer>(std::static_pointer_cast<INode>(cached));
  EXPECT_NE(cached, copy);
  EXPECT_FALSE(copy->VerifyWrite());
  EXPECT_TRUE(copy->VerifyRead());
  EXPECT_EQ(map, copy->NodeMap());
  // Disposing the copy must leave the source usable and the map's table unchanged, which the next
  // two checks confirm.
  copy->Dispose();
  EXPECT_EQ("Int", cached->Name());
  EXPECT_EQ(cached, (*map)["Int"]);

  // Over a register-backed integer, as a register form; a disposed source
  // refuses to hand out its node.
  const auto asNode = std::make_shared<Node>(map, &native);
  EXPECT_EQ("The given handle is not a valid IRegistry object",
            MessageOf<Runtime::InvalidCastException>([&] { IntReg{std::static_pointer_cast<INode>(asNode)}; }));
  // After disposal even the conversion to Integer fails, although the native node is of the right
  // kind, because the source no longer gives it out.
  asNode->Dispose();
  EXPECT_EQ("Node has been disposed",
            MessageOf<Runtime::InvalidOperationException>([&] { Integer{std::static_pointer_cast<INode>(asNode)}; }));
}

TEST_F(ValueNodes, AssignmentAndConversionGoThroughValue) {
  auto& native = nativeMap.Add<rec::RecordingInteger>("Int");
  auto& floating = nativeMap.Add<rec::RecordingFloat>("Float");
  auto& text = nativeMap.Add<rec::RecordingStringReg>("Text");
  Bind();
  // The returned shared_ptr ends with this statement; the reference stays valid because the map's
  // table keeps the same wrapper.
  Integer& wrapper = *Get<Integer>("Int");
  // Assignment writes to the native node and returns the wrapper itself, so it does not rebind or
  // copy the wrapper.
  Integer& same = (wrapper = 42);
  EXPECT_EQ(&wrapper, &same);
  EXPECT_EQ(42, native.value);
  // The conversion reads the value back from the native node.
  EXPECT_EQ(42, static_cast<int64_t>(wrapper));
  *Get<Float>("Float") = 2.5;
  EXPECT_EQ(2.5, floating.value);
  *Get<StringReg>("Text") = std::string("abc");
  EXPECT_EQ("abc", text.value);
  // The register form of a string takes part in the same scheme: what was assigned through one
  // lookup is read through another.
  EXPECT_EQ("abc", static_cast<std::string>(*Get<StringReg>("Text")));
}

// The wrapper lets a native exception from a range query through unchanged, whereas the same fault
// during a value read is turned into a KestravonException. Callers that catch only the latter will
// miss errors from Increment.
TEST_F(ValueNodes, IntegerRangeQueriesAreNotTranslated) {
  auto& native = nativeMap.Add<rec::RecordingInteger>("Int");
  Bind();
  const auto wrapper = Get<Integer>("Int");
  EXPECT_EQ(0, wrapper->Min());
  EXPECT_EQ(100, wrapper->Max());
  EXPECT_EQ(1, wrapper->Increment());
  // Set only after the successful queries, since the fault applies to the calls that follow and is
  // not cleared between the two checks below.
  native.fault = rec::Fault::Native;
  EXPECT_EQ(Kestravon::KESTRAVON_ERR_IO, RaisedBy<Kestravon::Exception>([&] { wrapper->Increment(); }).GetError());
  EXPECT_EQ(Error::KESTRAVON_ERR_IO, RaisedBy<KestravonException>([&] { wrapper->Value(); }).ErrorCode());
}

}  // namespace
}  // namespace KestravonTest
