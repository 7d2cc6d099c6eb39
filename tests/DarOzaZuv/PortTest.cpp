/*
 * Drives application ports from both sides: node operations on a bound map go through the
 * connected port to application memory, while native callers reach the same port through the
 * handle it exposes. Errors thrown in the port cross the native side and are checked where they
 * come out, with their code, message and raising site. The shared fixture supplies one register at
 * address 0x10, and the tests that go through that node connect a port first. The last test turns
 * the direction round: it wraps native ports and port nodes in a managed port and checks access
 * modes, faults and disposal.
 */
#include <KestravonNET/Runtime/Exceptions.h>

#include <cstring>

#include "NodeFixture.h"
#include "XmlFixture.h"

namespace KestravonTest {
namespace {

// An application port over memory that records the pointer-form calls.
using PointerPort = MemoryPort;

// An application port that implements the array forms.
class BytesPort : public ArrayPort {
 public:
  // Takes one entry per array read or write, so a test can see which length was chosen for the
  // array.
  std::vector<size_t> sizes;
  // Declaring Read and Write here hides the inherited pointer forms, so the using declarations at
  // the end of the class bring them back for calls such as Read(&raw, 0, -1).
  void Read(int64_t address, std::vector<uint8_t>& buffer) override {
    sizes.push_back(buffer.size());
    // Byte i gets the low eight bits of address + i: four bytes read at 0x10 come out as 0x10,
    // 0x11, 0x12, 0x13.
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(address + i);
  }
  void Write(int64_t, const std::vector<uint8_t>& buffer) override {
    sizes.push_back(buffer.size());
    written = buffer;
  }
  // Holds the latest write only; the next one replaces it.
  std::vector<uint8_t> written;
  using ArrayPort::Read;
  using ArrayPort::Write;
};

class ReadOnlyPort : public PointerPort {
 public:
  GenApi::AccessMode AccessMode() const override { return GenApi::AccessMode::RO; }
};

// A port whose access mode cannot be told.
class FailingModePort : public PointerPort {
 public:
  // Must be set before the mode is asked for, since calling an empty std::function throws
  // std::bad_function_call instead of the intended error.
  std::function<void()> raise;
  GenApi::AccessMode AccessMode() const override {
    raise();
    return GenApi::AccessMode::RW;
  }
};

class Ports : public BoundMap {
 protected:
  void SetUp() override {
    reg = &nativeMap.Add<rec::RecordingIntReg>("Reg");
    reg->address = 0x10;
    Bind();
  }
  rec::RecordingIntReg* reg = nullptr;
};

TEST_F(Ports, AnApplicationPortServesTheMapsRegisterAccesses) {
  const auto port = std::make_shared<PointerPort>();
  // Only the first byte is set, but the read covers the register's four bytes, 0x10 to 0x13.
  port->memory[0x10] = 0xAB;
  map->Connect(port);
  const auto node = Get<IntReg>("Reg");
  std::vector<uint8_t> value;
  node->Read(value);
  ASSERT_EQ(1u, port->reads.size());
  EXPECT_EQ((std::pair<int64_t, int64_t>{0x10, 4}), port->reads[0]);
  EXPECT_EQ(0xAB, value[0]);
  // A write takes its length from the array, not from the register: the two bytes go to 0x10 and
  // 0x11, so the 2 is found at 0x11.
  node->Write(std::vector<uint8_t>{1, 2});
  EXPECT_EQ((std::pair<int64_t, int64_t>{0x10, 2}), port->writes.at(0));
  EXPECT_EQ(2, port->memory[0x11]);
}

// The port receives arrays instead of pointers; their size must equal the access length, because
// the port has no other way to learn it.
TEST_F(Ports, AnArrayPortSeesArraysOfExactlyTheAccessLength) {
  const auto port = std::make_shared<BytesPort>();
  map->Connect(port);
  std::vector<uint8_t> value;
  Get<IntReg>("Reg")->Read(value);
  EXPECT_EQ(std::vector<size_t>{4}, port->sizes);
  EXPECT_EQ((std::vector<uint8_t>{0x10, 0x11, 0x12, 0x13}), value);
  // Three bytes for a four-byte register arrive as three, without padding.
  Get<IntReg>("Reg")->Write(std::vector<uint8_t>{9, 8, 7});
  EXPECT_EQ((std::vector<uint8_t>{9, 8, 7}), port->written);
  uint8_t raw = 0;
  // A negative length is refused as an argument error; used as a vector size, -1 would turn into a
  // huge size_t.
  EXPECT_THROW(port->Read(&raw, 0, -1), Runtime::ArgumentException);
}

TEST_F(Ports, ArrayFormsOfAPointerPortRefuseAnEmptyArray) {
  const auto port = std::make_shared<PointerPort>();
  std::vector<uint8_t> none;
  EXPECT_EQ("Invalid buffer (Parameter 'buffer')",
            MessageOf<Runtime::ArgumentException>([&] { port->Read(int64_t{0}, none); }));
  EXPECT_EQ("Invalid buffer (Parameter 'buffer')",
            MessageOf<Runtime::ArgumentException>([&] { port->Write(int64_t{0}, none); }));
  // The refusal comes before the pointer form is called, so the port has recorded nothing.
  EXPECT_TRUE(port->reads.empty());
  EXPECT_TRUE(port->writes.empty());
  std::vector<uint8_t> three(3);
  // A three-byte read from address 4 covers 4 to 6, which puts address 5 at index 1.
  port->memory[5] = 4;
  port->Read(int64_t{4}, three);
  EXPECT_EQ(4, three[1]);
}

// The port throws in the middle of a node operation. An object-layer exception keeps its code and
// text on the way back to the node, while anything else is replaced by -1001 and a fixed message,
// so the "x" of the runtime error is lost.
TEST_F(Ports, PortErrorsReachTheNodeOperationThroughTheNativeSide) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    bool write;
    int32_t code;
    std::string nativeMessage;
    // The site reported for the failure: reads give 78 and writes 89, so mixing up the two would
    // be noticed.
    int32_t line;
  };
  const auto ioFailure = [] {
    // The native message is built from "io" and the error code; the other arguments do not appear
    // in it.
    throw KestravonException(Kestravon::Exception(1, "x", "f", "d", "t", "io", Kestravon::KESTRAVON_ERR_IO));
  };
  const Case cases[] = {
      {.what = "read, object-layer exception",
       .fail = ioFailure,
       .write = false,
       .code = -1010,
       .nativeMessage = "Kestravon: io [-1010]",
       .line = 78},
      {.what = "write, object-layer exception",
       .fail = ioFailure,
       .write = true,
       .code = -1010,
       .nativeMessage = "Kestravon: io [-1010]",
       .line = 89},
      {.what = "read, anything else",
       .fail = [] { throw std::runtime_error("x"); },
       .write = false,
       .code = -1001,
       .nativeMessage = "Unknown error in managed code",
       .line = 78},
  };
  const auto port = std::make_shared<PointerPort>();
  map->Connect(port);
  const auto node = Get<IntReg>("Reg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One port stays connected for all cases; only its failure is exchanged.
    port->fail = c.fail;
    const KestravonException e = RaisedBy<KestravonException>([&] {
      if (c.write) {
        node->Write(std::vector<uint8_t>{1});
      } else {
        std::vector<uint8_t> bytes;
        node->Read(bytes);
      }
    });
    EXPECT_EQ(c.code, static_cast<int32_t>(e.ErrorCode()));
    // The data entries are variants, so std::get also checks the stored type and throws on a
    // mismatch.
    EXPECT_EQ(c.nativeMessage, std::get<std::string>(e.Data().Get("Native.ErrorMessage")));
    EXPECT_EQ("DarOzaZuv\\NativePort", std::get<std::string>(e.Data().Get("Native.FileName")));
    EXPECT_EQ(c.line, std::get<int32_t>(e.Data().Get("Native.LineNumber")));
  }
}

TEST_F(Ports, TheNativeSideSeesThePortsAccessMode) {
  const auto port = std::make_shared<ReadOnlyPort>();
  // The cast gives null when the object behind the handle has no IPort interface, hence the check
  // before its use.
  auto* native = dynamic_cast<native::IPort*>(port->Handle());
  ASSERT_NE(nullptr, native);
  EXPECT_EQ(native::RO, native->GetAccessMode());
  const auto plain = std::make_shared<PointerPort>();
  EXPECT_EQ(native::RW, dynamic_cast<native::IPort*>(plain->Handle())->GetAccessMode());
}

// The mode query has a site of its own, 67, which replaces the 1 and the "f" passed to the thrown
// exception. An exception from outside the object layer becomes the general error, as it does for
// reads and writes.
TEST_F(Ports, AccessModeErrorsReachTheNativeSideAtTheirSite) {
  const auto port = std::make_shared<FailingModePort>();
  auto* native = dynamic_cast<native::IPort*>(port->Handle());
  port->raise = [] {
    throw KestravonException(
        Kestravon::Exception(1, "f", "g", "d", "t", "denied", Kestravon::KESTRAVON_ERR_ACCESS_DENIED));
  };
  Kestravon::Exception e = RaisedBy<Kestravon::Exception>([&] { native->GetAccessMode(); });
  EXPECT_EQ(Kestravon::KESTRAVON_ERR_ACCESS_DENIED, e.GetError());
  EXPECT_STREQ("DarOzaZuv\\NativePort", e.GetFileName());
  EXPECT_EQ(67, e.GetLineNumber());
  port->raise = [] { throw Runtime::NotSupportedException(); };
  e = RaisedBy<Kestravon::Exception>([&] { native->GetAccessMode(); });
  EXPECT_EQ(Kestravon::KESTRAVON_ERR_ERROR, e.GetError());
  EXPECT_STREQ("Unknown error in managed code", e.GetErrorMessage());
}

TEST_F(Ports, ADisposedPortIsNeverReachedFromTheNativeSide) {
  const auto port = std::make_shared<PointerPort>();
  map->Connect(port);
  // Taken before disposal, because Handle() returns null afterwards.
  auto* native = dynamic_cast<native::IPort*>(port->Handle());
  port->Dispose();
  // A repeated Dispose has to be harmless.
  port->Dispose();
  EXPECT_EQ(nullptr, port->Handle());
  EXPECT_EQ(AccessMode::NI, port->AccessMode());
  // Until the next sweep the native map still holds the native port: it refuses.
  uint8_t byte = 0;
  const struct {
    std::function<void()> call;
    int32_t line;
  } calls[] = {{[&] { native->Read(&byte, 0, 1); }, 78},
               {[&] { native->Write(&byte, 0, 1); }, 89},
               {[&] { native->GetAccessMode(); }, 67}};
  for (const auto& c : calls) {
    const Kestravon::Exception e = RaisedBy<Kestravon::Exception>(c.call);
    EXPECT_EQ(Kestravon::KESTRAVON_ERR_INVALID_HANDLE, e.GetError());
    EXPECT_EQ(c.line, e.GetLineNumber());
  }
  // The refused read never entered the application port.
  EXPECT_TRUE(port->reads.empty());
  // The sweep disconnects it; the node reads its own bytes again.
  std::vector<uint8_t> value;
  // This access has to come before the check on the native map: the port is gone from there only
  // after the sweep.
  EXPECT_NO_THROW(Get<IntReg>("Reg")->Read(value));
  EXPECT_EQ(nullptr, nativeMap.PortNamed("Device"));
}

// A port on the stack has no shared_ptr behind it, so it cannot give out a handle; an empty
// shared_ptr fails differently, as a null reference.
TEST_F(Ports, AnApplicationPortNeedsASharedOwnerToBeConnected) {
  PointerPort unowned;
  EXPECT_THROW(unowned.Handle(), Runtime::InvalidOperationException);
  EXPECT_THROW(map->Connect(std::shared_ptr<Port>()), Runtime::NullReferenceException);
}

TEST_F(Ports, FromHandleWrapsNativePortsAndPortNodes) {
  rec::RecordingPort native;
  native.memory[3] = 33;
  // The wrapper works directly on this object, so reads and writes show up in native.memory.
  const auto wrapper = Port::FromHandle(&native);
  std::vector<uint8_t> bytes(2);
  // Two bytes from address 2 cover 2 and 3, so the 33 is at index 1.
  wrapper->Read(int64_t{2}, bytes);
  EXPECT_EQ(33, bytes[1]);
  EXPECT_EQ((std::pair<int64_t, int64_t>{2, 2}),
            (std::pair<int64_t, int64_t>{native.calls[0].address, native.calls[0].length}));
  wrapper->Write(int64_t{0}, std::vector<uint8_t>{5});
  EXPECT_EQ(5, native.memory[0]);
  EXPECT_EQ("Invalid buffer (Parameter 'buffer')", MessageOf<Runtime::ArgumentException>([&] {
              std::vector<uint8_t> none;
              wrapper->Read(int64_t{0}, none);
            }));

  // Native codes 3 and 4 become RO and RW; 9 has no counterpart here and ends up as NI, just like
  // 0.
  struct {
    int32_t code;
    AccessMode mode;
  } const modes[] = {{0, AccessMode::NI}, {3, AccessMode::RO}, {4, AccessMode::RW}, {9, AccessMode::NI}};
  for (const auto& m : modes) {
    // The code changes under the same wrapper, so the mode must be asked for anew on each call.
    native.accessMode = m.code;
    EXPECT_EQ(m.mode, wrapper->AccessMode());
  }
  // A native exception is translated with its code kept; any other kind of fault gets a fixed
  // message.
  native.fault = rec::Fault::Native;
  EXPECT_EQ(Error::KESTRAVON_ERR_IO,
            RaisedBy<KestravonException>([&] { wrapper->Read(int64_t{0}, bytes); }).ErrorCode());
  native.fault = rec::Fault::Other;
  EXPECT_EQ("Unknown error in native code",
            RaisedBy<KestravonException>([&] { wrapper->Read(int64_t{0}, bytes); }).Message());

  // A port node's handle works as well; other handles are refused.
  rec::RecordingNodeMap nodes;
  auto& portNode = nodes.Add<rec::RecordingPortNode>("Port");
  auto& plain = nodes.Add<rec::RecordingInteger>("Int");
  Port::FromHandle(&portNode)->Write(int64_t{1}, std::vector<uint8_t>{7});
  EXPECT_EQ(7, portNode.memory[1]);
  // Null and a node without a port interface are refused with the same message.
  for (NativeHandle bad : {static_cast<NativeHandle>(nullptr), static_cast<NativeHandle>(&plain)}) {
    EXPECT_EQ("Given handle is not a valid IPort object.",
              MessageOf<Runtime::InvalidCastException>([&] { Port::FromHandle(bad); }));
  }
  // Disposal makes the wrapper let go of the native port, so a later read fails with the message
  // for an invalid handle.
  wrapper->Dispose();
  EXPECT_EQ(nullptr, wrapper->Handle());
  EXPECT_EQ(AccessMode::NI, wrapper->AccessMode());
  EXPECT_EQ("Given handle is not a valid IPort object.",
            MessageOf<Runtime::InvalidCastException>([&] { wrapper->Read(int64_t{0}, bytes); }));
}

}  // namespace
}  // namespace KestravonTest
