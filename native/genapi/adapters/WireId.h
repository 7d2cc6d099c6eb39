#pragma once
// Chunk and event IDs: byte strings of at most 16 bytes, most significant
// first, as a description writes them (pairs of hex digits, <ChunkID>9efc2cdb)
// and the wire carries them (a big-endian number, or a GUID's bytes in buffer
// order). Two IDs are equal when they are equal as unsigned numbers, so
// leading zero bytes do not count: EventID "0004" matches the 16-bit event ID 4.

#include <cstdint>
#include <string_view>

namespace Kestravon::GenApi::Detail {

class WireId {
 public:
  static constexpr int kMaxBytes = 16;

  // Hex digits, with surrounding blanks and an optional 0x prefix; an odd
  // count gets a leading zero digit. False (and the ID left empty) for empty
  // text, other characters or more than 16 bytes.
  bool Parse(std::string_view text);
  // A number written with the given number of bytes (1 to 8).
  void FromNumber(uint64_t value, int length);
  void Clear() { length_ = lead_ = 0; }

  bool Empty() const { return length_ == 0; }
  // The length as written, leading zeros included.
  int Length() const { return length_; }
  bool Matches(const uint8_t* bytes, int length) const;
  bool Matches(uint64_t value) const;

  // The ID as a number of a fixed width of 1 to 16 bytes, for quick
  // comparison with IDs of that width: equal keys are equal IDs. False when
  // the ID's value needs more bytes.
  struct Key {
    uint64_t high = 0, low = 0;
    bool operator==(const Key&) const = default;
  };
  bool KeyOfWidth(int width, Key& key) const;
  static Key LoadKey(const uint8_t* bytes, int width);

 private:
  void CountLead();

  uint8_t bytes_[kMaxBytes] = {};
  uint8_t length_ = 0;
  uint8_t lead_ = 0;  // leading zero bytes
};

}  // namespace Kestravon::GenApi::Detail
