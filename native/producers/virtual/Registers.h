#pragma once
// The register file of one virtual camera (see Registers.def): values by
// register and element, and their big-endian encoding at the addresses of
// the register map. Not synchronised: its owner holds a lock.

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravon::Virtual {

enum class Reg : uint32_t {
#define VIRTUAL_REGISTER(name, address, length, kind, access, value, count, persist) name,
#include "producers/virtual/Registers.def"
#undef VIRTUAL_REGISTER
  Count
};

enum class RegKind : uint8_t { Str, U32, U64, F64, Cmd };

struct RegInfo {
  const char* name;
  uint64_t address;
  uint32_t length;
  RegKind kind;
  bool writable;
  double initial;
  uint32_t count;
  bool persist;
};

const RegInfo& InfoOf(Reg reg);

// Where an access lands: a register, its element and the offset in it.
struct RegSlot {
  Reg reg;
  uint32_t element;
  uint32_t offset;
};

class Registers {
 public:
  Registers();

  uint64_t U(Reg reg, uint32_t element = 0) const;
  double F(Reg reg, uint32_t element = 0) const;
  const std::string& S(Reg reg) const;
  void SetU(Reg reg, uint64_t value, uint32_t element = 0);
  void SetF(Reg reg, double value, uint32_t element = 0);
  void SetS(Reg reg, std::string value);

  // The register element an access of length bytes at address falls in;
  // KESTRAVON_ERR_INVALID_ADDRESS when it is unmapped or crosses registers.
  static RegSlot Locate(uint64_t address, uint64_t length);
  // The bytes of an element as the device sends them, and back.
  void Encode(const RegSlot& slot, uint8_t* out) const;
  // A number written to an element (numbers only: strings take SetS).
  static uint64_t DecodeNumber(Reg reg, const uint8_t* bytes);

  // The registers user sets save: raw 64-bit values by register and element.
  std::vector<uint64_t> Snapshot() const;
  void Restore(const std::vector<uint64_t>& snapshot);

 private:
  std::vector<std::vector<uint64_t>> numbers_;  // doubles as their bit patterns
  std::vector<std::string> strings_;
};

}  // namespace Kestravon::Virtual
