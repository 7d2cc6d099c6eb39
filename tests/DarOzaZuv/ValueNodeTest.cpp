#include <KestravonNET/Runtime/Exceptions.h>

#include "NodeFixture.h"

namespace NodeLayerTest {
namespace {

class ValueNodes : public BoundMap {};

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
    const char* operation;
    bool verify;
  };
  const auto i = Get<Integer>("Int");
  const auto f = Get<Float>("Float");
  const auto b = Get<BoolNode>("Bool");
  const auto s = Get<StringNode>("Text");
  const auto c = Get<Command>("Cmd");
  const auto r = Get<IntReg>("IntReg");
  const Case cases[] = {
      {"integer read, VerifyRead set", &integer, true, true, [&] { i->Value(); }, "GetValue", true},
      {"integer read, default", &integer, false, true, [&] { i->Value(); }, "GetValue", false},
      {"integer write, VerifyWrite clear", &integer, false, false, [&] { i->Value(3); }, "SetValue", false},
      {"integer write, default", &integer, false, true, [&] { i->Value(3); }, "SetValue", true},
      {"integer text out ignores VerifyRead", &integer, true, true, [&] { i->ToString(); }, "ToString", false},
      {"integer text in ignores VerifyWrite", &integer, false, false, [&] { i->FromString("4"); }, "FromString", true},
      {"float read", &floating, true, true, [&] { f->Value(); }, "GetValue", true},
      {"float write", &floating, false, false, [&] { f->Value(1.5); }, "SetValue", false},
      {"float text in", &floating, false, false, [&] { f->FromString("2"); }, "FromString", true},
      {"boolean read ignores VerifyRead", &boolean, true, true, [&] { b->Value(); }, "GetValue", false},
      {"boolean write ignores VerifyWrite", &boolean, false, false, [&] { b->Value(true); }, "SetValue", true},
      {"string read", &text, true, true, [&] { s->Value(); }, "GetValue", true},
      {"string write", &text, false, false, [&] { s->Value("x"); }, "SetValue", false},
      {"command always verifies", &command, false, false, [&] { c->Execute(); }, "Execute", true},
      {"integer register read", &intReg, true, true, [&] { r->Value(); }, "GetValue", true},
      {"integer register write", &intReg, false, false, [&] { r->Value(9); }, "SetValue", false},
  };
  const std::shared_ptr<Node> wrappers[] = {i, f, b, s, c, r};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    for (const auto& w : wrappers) {
      w->VerifyRead(test.verifyRead);
      w->VerifyWrite(test.verifyWrite);
    }
    test.native->calls.clear();
    test.act();
    const rec::Call* call = test.native->Last(test.operation);
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(test.verify, call->verify);
    EXPECT_FALSE(call->ignoreCache);
  }
}

TEST_F(ValueNodes, TextConversionPerClass) {
  auto& flag = nativeMap.Add<rec::RecordingInteger>("Flag");
  flag.representation = native::Boolean;
  auto& number = nativeMap.Add<rec::RecordingInteger>("Number");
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
      {"boolean integer, 5",
       [&] {
         flag.value = 5;
         return flagNode->ToString();
       },
       &flag, nullptr, "", "True"},
      {"boolean integer, 0",
       [&] {
         flag.value = 0;
         return flagNode->ToString();
       },
       &flag, nullptr, "", "False"},
      {"boolean integer from TRUE",
       [&] {
         flagNode->FromString("TRUE");
         return std::string();
       },
       &flag, "SetValue", "1", ""},
      {"boolean integer from ' false '",
       [&] {
         flagNode->FromString(" false ");
         return std::string();
       },
       &flag, "SetValue", "0", ""},
      {"plain integer uses native text", [&] { return Get<Integer>("Number")->ToString(); }, &number, nullptr, "",
       "0x2A"},
      {"plain integer from text",
       [&] {
         Get<Integer>("Number")->FromString("17");
         return std::string();
       },
       &number, "FromString", "17", ""},
      {"boolean node true",
       [&] {
         boolean.value = true;
         return Get<BoolNode>("Bool")->ToString();
       },
       &boolean, nullptr, "", "True"},
      {"boolean node from False",
       [&] {
         Get<BoolNode>("Bool")->FromString("False");
         return std::string();
       },
       &boolean, "SetValue", "0", ""},
      {"command from true",
       [&] {
         Get<Command>("Cmd")->FromString("true");
         return std::string();
       },
       &command, "FromString", "1", ""},
      {"command from false",
       [&] {
         Get<Command>("Cmd")->FromString("False");
         return std::string();
       },
       &command, "FromString", "0", ""},
      {"command text 3",
       [&] {
         command.text = " 3";
         return Get<Command>("Cmd")->ToString();
       },
       &command, nullptr, "", "True"},
      {"command text 0",
       [&] {
         command.text = "0";
         return Get<Command>("Cmd")->ToString();
       },
       &command, nullptr, "", "False"},
      {"string reads its value",
       [&] {
         text.value = "abc";
         return Get<StringNode>("Text")->ToString();
       },
       &text, nullptr, "", "abc"},
      {"string writes its value",
       [&] {
         Get<StringNode>("Text")->FromString("xyz");
         return std::string();
       },
       &text, "SetValue", "xyz", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.native->calls.clear();
    EXPECT_EQ(c.read, c.act());
    if (c.operation != nullptr) {
      ASSERT_NE(nullptr, c.native->Last(c.operation));
      EXPECT_EQ(c.written, c.native->Last(c.operation)->text);
    }
  }
}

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
  command.text = "done";
  EXPECT_THROW(Get<Command>("Cmd")->ToString(), Runtime::FormatException);
}

TEST_F(ValueNodes, AWrapperOverANodeOfAnotherKindIsRefused) {
  auto& plain = nativeMap.Add<rec::RecordingNode>("Plain");
  auto& floating = nativeMap.Add<rec::RecordingFloat>("Float");
  auto& integer = nativeMap.Add<rec::RecordingInteger>("Int");
  struct Case {
    std::function<void()> make;
    const char* message;
  };
  const auto m = map;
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
  for (const Case& c : cases) EXPECT_EQ(c.message, MessageOf<Runtime::InvalidCastException>(c.make));
}

TEST_F(ValueNodes, ConversionConstructorMakesAnIndependentWrapperWithTheSameFlags) {
  auto& native = nativeMap.Add<rec::RecordingInteger>("Int");
  Bind();
  const auto cached = Get<Integer>("Int");
  cached->VerifyWrite(false);
  cached->VerifyRead(true);
  const auto copy = std::make_shared<Integer>(std::static_pointer_cast<INode>(cached));
  EXPECT_NE(cached, copy);
  EXPECT_FALSE(copy->VerifyWrite());
  EXPECT_TRUE(copy->VerifyRead());
  EXPECT_EQ(map, copy->NodeMap());
  copy->Dispose();
  EXPECT_EQ("Int", cached->Name());
  EXPECT_EQ(cached, (*map)["Int"]);

  // Over a register-backed integer, as a register form; a disposed source
  // refuses to hand out its node.
  const auto asNode = std::make_shared<Node>(map, &native);
  EXPECT_EQ("The given handle is not a valid IRegistry object",
            MessageOf<Runtime::InvalidCastException>([&] { IntReg{std::static_pointer_cast<INode>(asNode)}; }));
  asNode->Dispose();
  EXPECT_EQ("Node has been disposed",
            MessageOf<Runtime::InvalidOperationException>([&] { Integer{std::static_pointer_cast<INode>(asNode)}; }));
}

TEST_F(ValueNodes, AssignmentAndConversionGoThroughValue) {
  auto& native = nativeMap.Add<rec::RecordingInteger>("Int");
  auto& floating = nativeMap.Add<rec::RecordingFloat>("Float");
  auto& text = nativeMap.Add<rec::RecordingStringReg>("Text");
  Bind();
  Integer& wrapper = *Get<Integer>("Int");
  Integer& same = (wrapper = 42);
  EXPECT_EQ(&wrapper, &same);
  EXPECT_EQ(42, native.value);
  EXPECT_EQ(42, static_cast<int64_t>(wrapper));
  *Get<Float>("Float") = 2.5;
  EXPECT_EQ(2.5, floating.value);
  *Get<StringReg>("Text") = std::string("abc");
  EXPECT_EQ("abc", text.value);
  EXPECT_EQ("abc", static_cast<std::string>(*Get<StringReg>("Text")));
}

TEST_F(ValueNodes, IntegerRangeQueriesAreNotTranslated) {
  auto& native = nativeMap.Add<rec::RecordingInteger>("Int");
  Bind();
  const auto wrapper = Get<Integer>("Int");
  EXPECT_EQ(0, wrapper->Min());
  EXPECT_EQ(100, wrapper->Max());
  EXPECT_EQ(1, wrapper->Increment());
  native.fault = rec::Fault::Native;
  EXPECT_EQ(Kestravon::KESTRAVON_ERR_IO, RaisedBy<Kestravon::Exception>([&] { wrapper->Increment(); }).GetError());
  EXPECT_EQ(Error::KESTRAVON_ERR_IO, RaisedBy<KestravonException>([&] { wrapper->Value(); }).ErrorCode());
}

}  // namespace
}  // namespace NodeLayerTest
