#pragma once
// The native layer's memory port: a register space in memory behind the
// engine's port interface, for the tests of the engine, its adapters and the
// cameras.

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/IPort.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Kestravon::GenApi::Testing {

// The byte at an address of a whole-space port that nothing was written to.
inline uint8_t PatternByte(uint64_t address) { return static_cast<uint8_t>((address * 0x9D + 0x5B) & 0xFF); }

// By default `size` bytes from address 0, zero until written, in `bytes`; an
// access outside them fails with GENICAM_ERR_INVALID_ARGUMENT. Made with
// WholeAddressSpace, the whole 64-bit address space instead, reading
// PatternByte where nothing was written, so that every register of a real
// camera's description reads something. Counts its accesses; its access mode
// can be changed.
class MemoryPort : public virtual IPort {
 public:
  struct WholeAddressSpace {};

  explicit MemoryPort(size_t size = 256) : bytes(size, 0) {}
  explicit MemoryPort(WholeAddressSpace) : wholeSpace_(true) {}

  EAccessMode GetAccessMode() const override { return mode; }
  void Read(void* buffer, int64_t address, int64_t length) override {
    ++reads;
    Check(address, length);
    auto* out = static_cast<uint8_t*>(buffer);
    if (!wholeSpace_) {
      std::memcpy(out, bytes.data() + address, static_cast<size_t>(length));
      return;
    }
    for (int64_t i = 0; i < length; ++i) {
      const uint64_t at = static_cast<uint64_t>(address + i);
      const auto written = written_.find(at);
      out[i] = written != written_.end() ? written->second : PatternByte(at);
    }
  }
  void Write(const void* buffer, int64_t address, int64_t length) override {
    ++writes;
    Check(address, length);
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (!wholeSpace_) {
      std::memcpy(bytes.data() + address, in, static_cast<size_t>(length));
      return;
    }
    for (int64_t i = 0; i < length; ++i) written_[static_cast<uint64_t>(address + i)] = in[i];
  }
  void SetU32(size_t address, uint32_t value) { std::memcpy(bytes.data() + address, &value, 4); }
  uint32_t U32(size_t address) const {
    uint32_t value;
    std::memcpy(&value, bytes.data() + address, 4);
    return value;
  }

  std::vector<uint8_t> bytes;
  EAccessMode mode = RW;
  int reads = 0;
  int writes = 0;

 private:
  void Check(int64_t address, int64_t length) const {
    const bool inside = wholeSpace_
                            ? address >= 0 && length >= 0 && length <= INT64_MAX - address
                            : address >= 0 && length >= 0 &&
                                  static_cast<uint64_t>(address) + static_cast<uint64_t>(length) <= bytes.size();
    if (!inside) KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "[MemoryPort] access outside the memory");
  }

  bool wholeSpace_ = false;
  std::unordered_map<uint64_t, uint8_t> written_;
};

}  // namespace Kestravon::GenApi::Testing
