/*
 * Stores the register values of a virtual camera and maps device addresses to them. Numbers are
 * kept as raw 64-bit values, doubles as their bit patterns, and strings separately. An access by
 * address goes through Locate to find the slot, then through Encode to read it, or DecodeNumber
 * and a setter to write it. Snapshot and Restore rely on the table order to match values to
 * registers.
 */
#include "producers/virtual/Registers.h"

#include <Kestravon/Exception.h>

#include <cstdio>
#include <cstring>

namespace Kestravon::Virtual {

namespace {

// Generated from the same list as the Reg enum, so a Reg value is the index of its row.
const RegInfo kRegisters[] = {
#define VIRTUAL_REGISTER(name, address, length, kind, access, value, count, persist) \
  {#name, address, length, RegKind::kind, std::string_view(#access) == "RW", double(value), count, persist},
#include "producers/virtual/Registers.def"
#undef VIRTUAL_REGISTER
};
static_assert(std::size(kRegisters) == static_cast<size_t>(Reg::Count));

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  return bits;
}

double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

size_t Index(Reg reg) { return static_cast<size_t>(reg); }

}  // namespace

const RegInfo& InfoOf(Reg reg) { return kRegisters[Index(reg)]; }

Registers::Registers() : numbers_(static_cast<size_t>(Reg::Count)), strings_(static_cast<size_t>(Reg::Count)) {
  for (size_t i = 0; i < numbers_.size(); ++i) {
    const RegInfo& info = kRegisters[i];
    // A double of 1.0 is stored as 0x3FF0000000000000, an integer 1 as 1. Commands start at 0
    // whatever the table says.
    const uint64_t initial = info.kind == RegKind::F64 ? Bits(info.initial) : static_cast<uint64_t>(info.initial);
    numbers_[i].assign(info.count, info.kind == RegKind::Cmd ? 0 : initial);
  }
}

uint64_t Registers::U(Reg reg, uint32_t element) const { return numbers_[Index(reg)].at(element); }

double Registers::F(Reg reg, uint32_t element) const { return FromBits(numbers_[Index(reg)].at(element)); }

const std::string& Registers::S(Reg reg) const { return strings_[Index(reg)]; }

// An element beyond the register's count throws std::out_of_range, here and in the other numeric
// accessors.
void Registers::SetU(Reg reg, uint64_t value, uint32_t element) { numbers_[Index(reg)].at(element) = value; }

void Registers::SetF(Reg reg, double value, uint32_t element) { numbers_[Index(reg)].at(element) = Bits(value); }

void Registers::SetS(Reg reg, std::string value) {
  // Text longer than the register is cut to fit.
  value.resize(std::min<size_t>(value.size(), InfoOf(reg).length));
  strings_[Index(reg)] = std::move(value);
}

RegSlot Registers::Locate(uint64_t address, uint64_t length) {
  for (size_t i = 0; i < std::size(kRegisters); ++i) {
    const RegInfo& info = kRegisters[i];
    const uint64_t end = info.address + uint64_t{info.length} * info.count;
    if (address < info.address || address >= end) continue;
    const uint64_t element = (address - info.address) / info.length;
    const uint64_t offset = (address - info.address) % info.length;
    // With three 4-byte elements at 0x100, 2 bytes at 0x106 land in element 1 at offset 2. Four
    // bytes there would cross into element 2 and are refused.
    if (length == 0 || length > info.length - offset) break;
    return {static_cast<Reg>(i), static_cast<uint32_t>(element), static_cast<uint32_t>(offset)};
  }
  char text[96];
  std::snprintf(text, sizeof text, "No register at 0x%llX (%llu bytes)", static_cast<unsigned long long>(address),
                static_cast<unsigned long long>(length));
  KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ADDRESS, text);
}

// Writes the whole element whatever the slot's offset, so out needs room for the register's full
// length. Short strings are padded with zeros.
void Registers::Encode(const RegSlot& slot, uint8_t* out) const {
  const RegInfo& info = InfoOf(slot.reg);
  std::memset(out, 0, info.length);
  if (info.kind == RegKind::Str) {
    const std::string& text = strings_[Index(slot.reg)];
    std::memcpy(out, text.data(), std::min<size_t>(text.size(), info.length));
    return;
  }
  const uint64_t value = numbers_[Index(slot.reg)].at(slot.element);
  for (uint32_t i = 0; i < info.length; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (info.length - 1 - i)));
}

// Reads the register's full length. For a double the result is its bit pattern, which belongs in
// SetU, not SetF.
uint64_t Registers::DecodeNumber(Reg reg, const uint8_t* bytes) {
  const RegInfo& info = InfoOf(reg);
  uint64_t value = 0;
  for (uint32_t i = 0; i < info.length; ++i) value = (value << 8) | bytes[i];
  return value;
}

std::vector<uint64_t> Registers::Snapshot() const {
  std::vector<uint64_t> values;
  for (size_t i = 0; i < numbers_.size(); ++i)
    if (kRegisters[i].persist) values.insert(values.end(), numbers_[i].begin(), numbers_[i].end());
  return values;
}

void Registers::Restore(const std::vector<uint64_t>& snapshot) {
  size_t at = 0;
  for (size_t i = 0; i < numbers_.size(); ++i) {
    if (!kRegisters[i].persist) continue;
    for (uint64_t& value : numbers_[i])
      if (at < snapshot.size()) value = snapshot[at++];
  }
}

}  // namespace Kestravon::Virtual
