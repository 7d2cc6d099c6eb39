/*
 * Checks how register, category and port-node wrappers pass byte arrays and lists to their native
 * nodes. The tests add recording nodes to the native map, bind it, act through the wrappers and
 * then inspect the recorded calls. This shows not only the result but also which length and verify
 * flag went down, and that refused or empty requests made no native call.
 */
#include <KestravonNET/Runtime/Exceptions.h>

#include "NodeFixture.h"

namespace KestravonTest {
namespace {

class Registers : public BoundMap {};

TEST_F(Registers, WritesCheckTheArrayAgainstTheLength) {
  auto& native = nativeMap.Add<rec::RecordingRegister>("Reg");
  native.address = 0x100;
  Bind();
  const auto reg = Get<Register>("Reg");
  EXPECT_EQ(4, reg->Length());
  EXPECT_EQ(0x100, reg->Address());
  EXPECT_TRUE(reg->IsRegister());

  // An empty array is accepted but makes no native call.
  reg->Write(std::vector<uint8_t>{});
  EXPECT_EQ(0, native.Count("Set"));
  reg->Write(std::vector<uint8_t>{7, 8});
  ASSERT_EQ(1, native.Count("Set"));
  // The native call gets the array's length, 2, and the last two of the four bytes keep their
  // zeros.
  EXPECT_EQ(2, native.Last("Set")->length);
  EXPECT_TRUE(native.Last("Set")->verify);
  EXPECT_EQ((std::vector<uint8_t>{7, 8, 0, 0}), native.bytes);

  try {
    // Five bytes exceed the register's four, so the array is refused before the native call; the
    // count below stays at 1.
    reg->Write(std::vector<uint8_t>(5));
    FAIL();
  } catch (const Runtime::ArgumentException& e) {
    EXPECT_EQ("buffer", e.ParamName());
    EXPECT_EQ("Array size must be smaller or equal to 4 (Parameter 'buffer')", e.Message());
  }
  EXPECT_EQ(1, native.Count("Set"));
}

TEST_F(Registers, ReadReplacesTheArrayWithOneOfExactlyTheLength) {
  auto& native = nativeMap.Add<rec::RecordingRegister>("Reg");
  native.bytes = {1, 2, 3};
  auto& empty = nativeMap.Add<rec::RecordingRegister>("Empty");
  empty.bytes.clear();
  Bind();
  // Deliberately too long and filled with 0xEE, so leftover bytes would show if the array were
  // only partly overwritten.
  std::vector<uint8_t> buffer(16, 0xEE);
  Get<Register>("Reg")->Read(buffer);
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), buffer);
  EXPECT_FALSE(native.Last("Get")->verify);
  EXPECT_FALSE(native.Last("Get")->ignoreCache);

  Get<Register>("Empty")->Read(buffer);
  EXPECT_TRUE(buffer.empty());
  // With a length of zero there is nothing to fetch, so the array is emptied without a native
  // read.
  EXPECT_EQ(0, empty.Count("Get"));

  uint8_t raw[2] = {};
  // The pointer form reads the length the caller gives, 2, even though the register has three
  // bytes.
  Get<Register>("Reg")->Read(raw, 2);
  EXPECT_EQ(2, native.Last("Get")->length);
  EXPECT_EQ(2, raw[1]);
}

TEST_F(Registers, RegisterFormsUseTheValueTextAndKeepTheRegisterMembers) {
  auto& native = nativeMap.Add<rec::RecordingIntReg>("IntReg");
  native.text = "native text";
  native.value = 12;
  Bind();
  const auto reg = Get<IntReg>("IntReg");
  EXPECT_EQ("native text", reg->ToString());
  EXPECT_EQ(12, reg->Value());
  EXPECT_EQ(4, reg->Length());
  std::vector<uint8_t> buffer;
  reg->Read(buffer);
  EXPECT_EQ(4u, buffer.size());
  // A register's own text form verifies on the way in only.
  const auto asRegister = std::make_shared<Register>(map, &native);
  // Both flags are set against the expected outcome, to prove that the text forms ignore them.
  asRegister->VerifyRead(true);
  asRegister->ToString();
  EXPECT_FALSE(native.Last("ToString")->verify);
  asRegister->VerifyWrite(false);
  asRegister->FromString("5");
  EXPECT_TRUE(native.Last("FromString")->verify);
}

TEST_F(Registers, CategoryFeaturesAreTheCachedWrappers) {
  auto& category = nativeMap.Add<rec::RecordingCategory>("Root");
  auto& a = nativeMap.Add<rec::RecordingInteger>("A");
  auto& b = nativeMap.Add<rec::RecordingFloat>("B");
  auto& c = nativeMap.Add<rec::RecordingBoolean>("C");
  category.features = {&a, &b, &c};
  nativeMap.Add<rec::RecordingCategory>("Nothing");
  Bind();
  const auto features = Get<Category>("Root")->Features();
  ASSERT_EQ(3u, features.size());
  const char* names[] = {"A", "B", "C"};
  // Compares object identity: a category hands out the wrappers the map itself returns by name, in
  // the order of the native list.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*map)[names[i]], std::dynamic_pointer_cast<INode>(features[i]));
  EXPECT_TRUE(Get<Category>("Nothing")->Features().empty());
}

TEST_F(Registers, PortNodesReadAndWriteAtAddresses) {
  auto& native = nativeMap.Add<rec::RecordingPortNode>("Port");
  native.displayName = "Device port";
  Bind();
  const auto port = Get<PortNode>("Port");
  EXPECT_EQ("Device port", port->ToString());
  port->Write(8, std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(8, native.Last("Write")->address);
  EXPECT_EQ(3, native.Last("Write")->length);
  std::vector<uint8_t> back(2);
  // The write placed 1, 2, 3 at addresses 8 to 10, so two bytes from 9 are 2 and 3.
  port->Read(9, back);
  EXPECT_EQ((std::vector<uint8_t>{2, 3}), back);

  std::vector<uint8_t> none;
  for (const auto& act :
       std::vector<std::function<void()>>{[&] { port->Read(0, none); }, [&] { port->Write(0, none); }}) {
    EXPECT_EQ("Invalid buffer (Parameter 'buffer')", MessageOf<Runtime::ArgumentException>(act));
  }
  // Only the valid read was counted; the empty array never got as far as the native port.
  EXPECT_EQ(1, native.Count("Read"));
  EXPECT_EQ("Not implemented on IPort.", MessageOf<Runtime::NotImplementedException>([&] { port->FromString("x"); }));
  port->Dispose();
  // Disposal is checked first, so it hides the "not implemented" error that a live port node
  // gives.
  EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { port->FromString("x"); }));
}

}  // namespace
}  // namespace KestravonTest
