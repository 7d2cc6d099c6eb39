#pragma once
// The object layer's memory port: a register space in memory behind the node
// layer's application port, for the tests of the node layer, its adapters and
// the objects above it.

#include <KestravonNET/GenApi/Port.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace KestravonTest {

// A register space in memory; records every access, and can be told to fail.
class MemoryPort : public KestravonNET::GenApi::IntPtrPort {
 public:
  std::vector<uint8_t> memory = std::vector<uint8_t>(256);
  std::vector<std::pair<int64_t, int64_t>> reads, writes;  // (address, length)
  std::function<void()> fail;

  void Read(void* buffer, int64_t address, int64_t length) override {
    reads.emplace_back(address, length);
    if (fail) fail();
    std::memcpy(buffer, memory.data() + address, static_cast<size_t>(length));
  }
  void Write(const void* buffer, int64_t address, int64_t length) override {
    writes.emplace_back(address, length);
    if (fail) fail();
    std::memcpy(memory.data() + address, buffer, static_cast<size_t>(length));
  }
  void SetU32(size_t address, uint32_t value) { std::memcpy(memory.data() + address, &value, 4); }
  uint32_t U32(size_t address) const {
    uint32_t value;
    std::memcpy(&value, memory.data() + address, 4);
    return value;
  }
  using IntPtrPort::Read;
  using IntPtrPort::Write;
};

}  // namespace KestravonTest
