// The fake camera and the port over its memory that the comparisons with
// Aravis's engine stand on.
#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#include <Kestravon/Testing/AravisFakeDevice.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Kestravon::Testing {
namespace {

// Each byte is widened before the shift; otherwise it would be promoted to int, and a first byte
// of 0x80 or more would overflow when shifted by 24. The bytes 0, 0, 2, 0x80 give 2 * 256 + 128 =
// 640.
uint32_t BigEndian(const uint8_t* b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

class AravisFakeDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    device_ = AravisFakeDevice::Open(reason);
    // A skip in SetUp keeps the test body from running, so the tests can use device_ without
    // checking it for null.
    if (device_ == nullptr) GTEST_SKIP() << reason;
  }
  std::unique_ptr<AravisFakeDevice> device_;
};

TEST_F(AravisFakeDeviceTest, HandsOutItsDescriptionFileAndEngine) {
  EXPECT_NE(device_->Xml().find("<RegisterDescription"), std::string::npos);
  // The description must end with its text, with no null characters left in it as padding.
  EXPECT_EQ(device_->Xml().find('\0'), std::string::npos);
  EXPECT_NE(device_->Genicam(), nullptr);
}

TEST_F(AravisFakeDeviceTest, PortReadsTheDefaultRegisters) {
  struct Case {
    int64_t address;
    uint32_t value;
  };
  // Width, Height, SensorWidth, SensorHeight and the test register, big-endian.
  const Case cases[] = {{0x100, 512}, {0x104, 512}, {0x11c, 2048}, {0x118, 2048}, {0x1f0, 0x12345678}};
  AravisPort port(*device_);
  EXPECT_EQ(port.GetAccessMode(), GenApi::RW);
  for (const auto& c : cases) {
    uint8_t bytes[4] = {};
    port.Read(bytes, c.address, 4);
    EXPECT_EQ(BigEndian(bytes), c.value) << "at " << c.address;
  }
}

TEST_F(AravisFakeDeviceTest, PortWritesReachTheDevice) {
  AravisPort port(*device_);
  const uint8_t written[4] = {0, 0, 2, 0x80};
  port.Write(written, 0x100, 4);
  uint8_t bytes[4] = {};
  // Read back from the device and not through the port, so the check shows that the bytes arrived
  // in its memory.
  device_->ReadMemory(bytes, 0x100, 4);
  EXPECT_EQ(BigEndian(bytes), 640u);
}

TEST_F(AravisFakeDeviceTest, BadAccessesFailWithACode) {
  struct Case {
    int64_t address;
    int64_t length;
    Error code;
  };
  // In turn: a negative length, a length of 2^32 that no longer fits 32 bits, a range ending at
  // 0x10010, a negative address, and a range ending at 0x100000030, beyond 32-bit addresses.
  const Case cases[] = {
      {0x100, -1, GENICAM_ERR_INVALID_ARGUMENT},
      {0x100, int64_t(1) << 32, GENICAM_ERR_INVALID_ARGUMENT},
      {0xfff0, 0x20, GENICAM_ERR_INVALID_ARGUMENT},
      {-4, 4, GENICAM_ERR_INVALID_ARGUMENT},
      {0xfffffff0, 64, GENICAM_ERR_INVALID_ARGUMENT},
  };
  AravisPort port(*device_);
  // The buffer is far smaller than the 2^32 case asks for, so that length has to be refused before
  // anything is copied.
  uint8_t bytes[64] = {};
  for (const auto& c : cases) {
    try {
      port.Read(bytes, c.address, c.length);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "read at " << c.address << " length " << c.length << " succeeded";
    } catch (const Kestravon::Exception& e) {
      EXPECT_EQ(e.GetError(), c.code) << e.what();
    }
  }
}

}  // namespace
}  // namespace Kestravon::Testing
