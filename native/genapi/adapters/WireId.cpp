#include "genapi/adapters/WireId.h"

#include <cstring>

namespace Kestravon::GenApi::Detail {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool WireId::Parse(std::string_view text) {
  Clear();
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 2 * kMaxBytes) return false;
  uint8_t bytes[kMaxBytes] = {};
  const size_t count = (text.size() + 1) / 2;
  // An odd count: the first byte has one digit.
  size_t digit = text.size() % 2 == 0 ? 0 : 1;
  for (char c : text) {
    const int value = HexDigit(c);
    if (value < 0) return false;
    uint8_t& byte = bytes[digit / 2];
    byte = static_cast<uint8_t>(byte << 4 | value);
    ++digit;
  }
  std::memcpy(bytes_, bytes, count);
  length_ = static_cast<uint8_t>(count);
  CountLead();
  return true;
}

void WireId::FromNumber(uint64_t value, int length) {
  Clear();
  if (length < 1) length = 1;
  if (length > 8) length = 8;
  for (int i = length - 1; i >= 0; --i, value >>= 8) bytes_[i] = static_cast<uint8_t>(value);
  length_ = static_cast<uint8_t>(length);
  CountLead();
}

void WireId::CountLead() {
  lead_ = 0;
  while (lead_ < length_ && bytes_[lead_] == 0) ++lead_;
}

bool WireId::Matches(const uint8_t* bytes, int length) const {
  if (length_ == 0 || bytes == nullptr || length <= 0) return false;
  int i = 0;
  while (i < length && bytes[i] == 0) ++i;
  const int significant = length_ - lead_;
  return length - i == significant && std::memcmp(bytes + i, bytes_ + lead_, static_cast<size_t>(significant)) == 0;
}

bool WireId::Matches(uint64_t value) const {
  uint8_t bytes[8];
  for (int i = 7; i >= 0; --i, value >>= 8) bytes[i] = static_cast<uint8_t>(value);
  return Matches(bytes, 8);
}

WireId::Key WireId::LoadKey(const uint8_t* bytes, int width) {
  Key key;
  for (int i = 0; i < width; ++i) {
    key.high = key.high << 8 | key.low >> 56;
    key.low = key.low << 8 | bytes[i];
  }
  return key;
}

bool WireId::KeyOfWidth(int width, Key& key) const {
  if (length_ == 0 || width < 1 || width > kMaxBytes || length_ - lead_ > width) return false;
  key = LoadKey(bytes_ + lead_, length_ - lead_);
  return true;
}

}  // namespace Kestravon::GenApi::Detail
