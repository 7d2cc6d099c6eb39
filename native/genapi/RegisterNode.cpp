/*
 * Turns a register's description into an address and a length and moves its bytes through the port
 * node. Configure collects the address parts, length, port and modes; Finish then reports a
 * register that lacks one of the three essentials, which the later steps use without testing.
 * Reads go through Fetch, which serves or refills the byte cache, while writes go through Store or
 * StorePart, which send the bytes and then report the change to the map. Get and Set call these
 * inside Run, under the map's lock.
 */
#include "genapi/RegisterNode.h"

#include <Kestravon/Limits.h>

#include "genapi/LoadContext.h"
#include "genapi/NodeMapImpl.h"
#include "genapi/Port.h"

#include <cstring>
#include <string>

namespace Kestravon::GenApi::Detail {

// Shifts in the most significant byte first, so the bytes 12 34 give 0x1234 as big endian and
// 0x3412 as little endian. A length of zero gives 0; past eight bytes the most significant ones
// are shifted out.
uint64_t LoadAnyBytes(const uint8_t* data, int64_t length, bool bigEndian) {
  uint64_t value = 0;
  if (bigEndian)
    for (int64_t i = 0; i < length; ++i) value = value << 8 | data[i];
  else
    for (int64_t i = length; i-- > 0;) value = value << 8 | data[i];
  return value;
}

// Peels off the lowest byte first and places it last for big endian: 0x1234 in two bytes becomes
// 12 34, or 34 12 as little endian. Higher bytes that do not fit are dropped, and beyond eight
// bytes the rest is filled with zero.
void StoreBytes(uint64_t value, uint8_t* data, int64_t length, bool bigEndian) {
  for (int64_t i = 0; i < length; ++i) {
    data[bigEndian ? length - 1 - i : i] = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

int64_t RegisterNode::MaxKindLength() const { return static_cast<int64_t>(Limits::kMaxRegisterBytes); }

bool RegisterNode::Configure(const XmlElement& e, LoadContext& context) {
  switch (e.id) {
    case ElementId::Address:
      // Repeated Address elements add up: 0x1000 and 0x20 leave 0x1020 in address_. The node terms
      // are added at run time.
      if (__builtin_add_overflow(address_, context.ParseInt(e), &address_))
        context.Fail(e, "The address overflows 64 bits");
      hasAddress_ = true;
      return true;
    case ElementId::pAddress:
      terms_.push_back({context.Resolve(e, kCapIntegerLike, kLinkRead | kLinkValue), nullptr, 0, false});
      hasAddress_ = true;
      return true;
    case ElementId::IntSwissKnife: {
      Node* knife = context.InlineSwissKnife(e);
      context.LinkTo(knife, kLinkRead | kLinkValue);
      terms_.push_back({knife, nullptr, 0, false});
      hasAddress_ = true;
      return true;
    }
    case ElementId::pIndex: {
      // The last member marks an index term, whose value is multiplied by an offset. Unlike the
      // other address elements, it does not set hasAddress_.
      AddressTerm term{context.Resolve(e, kCapIntegerLike, kLinkRead | kLinkValue), nullptr, 0, true};
      if (!e.offset.empty()) term.offset = context.ParseInt(e, e.offset);
      if (!e.pOffset.empty())
        term.offsetNode = context.ResolveName(e, e.pOffset, kCapIntegerLike, kLinkRead | kLinkValue);
      terms_.push_back(term);
      return true;
    }
    case ElementId::Length: {
      const int64_t length = context.ParseInt(e);
      if (!LengthAllowed(length))
        context.Fail(e, "Length " + std::to_string(length) + " is not allowed for " + KindName());
      length_ = length;
      hasLength_ = true;
      return true;
    }
    case ElementId::pLength:
      lengthNode_ = context.Resolve(e, kCapIntegerLike, kLinkRead | kLinkValue);
      hasLength_ = true;
      return true;
    case ElementId::AccessMode:
      accessMode_ = static_cast<uint8_t>(context.ParseEnum(e, EnumTable::AccessMode));
      return true;
    case ElementId::pPort:
      port_ = static_cast<PortNode*>(context.Resolve(e, kCapPort, kLinkPort));
      return true;
    case ElementId::Cachable:
      caching_ = static_cast<uint8_t>(context.ParseEnum(e, EnumTable::CachingMode));
      return true;
    case ElementId::Sign:
      sign_ = static_cast<uint8_t>(context.ParseEnum(e, EnumTable::Sign));
      return true;
    case ElementId::Endianess:
      endianess_ = static_cast<uint8_t>(context.ParseEnum(e, EnumTable::Endianess));
      return true;
    default:
      return Node::Configure(e, context);
  }
}

void RegisterNode::Finish(LoadContext& context) {
  if (port_ == nullptr) context.FailNode(*this, "The register needs pPort");
  if (!hasLength_) context.FailNode(*this, "The register needs Length or pLength");
  if (!hasAddress_) context.FailNode(*this, "The register needs Address, pAddress or IntSwissKnife");
}

// Uses port_ unchecked, relying on Finish having reported a register without one.
EAccessMode RegisterNode::BaseAccess() { return CombineAccess(static_cast<EAccessMode>(accessMode_), port_->Access()); }

void RegisterNode::CheckLength(int64_t length) {
  if (!LengthAllowed(length))
    GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                 "Length " + std::to_string(length) + " is not allowed for " + KindName());
}

// Needs lengthNode_. A constant Length was checked while loading, but a node's value can change,
// so it is checked at each computation.
int64_t RegisterNode::ComputeLength() {
  EvalGuard guard(Map(), this);
  const int64_t length = lengthNode_->ReadInt(false, false);
  CheckLength(length);
  return length;
}

// Sums the constant and all terms. With Address 0x1000, a pAddress reading 0x20 and a pIndex
// reading 3 with offset 4, the result is 0x1000 + 0x20 + 12 = 0x102C.
int64_t RegisterNode::ComputeAddress() {
  EvalGuard guard(Map(), this);
  int64_t address = address_;
  for (const AddressTerm& term : terms_) {
    int64_t part = term.node->ReadInt(false, false);
    if (term.index) {
      // An offset node wins over a constant; with neither, the register's length is the stride, so
      // index 3 of an 8-byte register adds 24.
      const int64_t offset = term.offsetNode    ? term.offsetNode->ReadInt(false, false)
                             : term.offset != 0 ? term.offset
                                                : LengthNow();
      if (__builtin_mul_overflow(part, offset, &part))
        GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE, "The address overflows 64 bits");
    }
    if (__builtin_add_overflow(address, part, &address))
      GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE, "The address overflows 64 bits");
  }
  return address;
}

// The returned pointer leads into cache_ and holds until the cache is next resized or refilled.
// Even with ignoreCache the bytes land there.
const uint8_t* RegisterNode::Fetch(bool ignoreCache, int64_t& length) {
  if (cacheValid_ && !ignoreCache) {
    length = static_cast<int64_t>(cache_.size());
    return cache_.data();
  }
  EvalGuard guard(Map(), this);
  const int64_t address = AddressNow();
  length = LengthNow();
  // Cleared before the buffer is touched: if the port throws, half-read bytes are not taken for a
  // valid value.
  cacheValid_ = false;
  cache_.resize(static_cast<size_t>(length));
  port_->ReadPort(cache_.data(), address, length);
  cacheValid_ = valueCacheable_;
  return cache_.data();
}

void RegisterNode::Store(const uint8_t* data, int64_t length) {
  EvalGuard guard(Map(), this);
  const int64_t address = AddressNow();
  // Should the write throw, the device's content is unknown, so the old bytes must not be served
  // again.
  cacheValid_ = false;
  port_->WritePort(data, address, length);
  if (caching_ == WriteThrough && valueCacheable_) {
    // The caller may pass the cache's own buffer, edited in place; assigning a vector from its own
    // range is not allowed.
    if (data != cache_.data()) cache_.assign(data, data + length);
    cacheValid_ = true;
  }
  // The false keeps this register's own cache, which may just have been filled with the written
  // bytes.
  Map().Changed(this, false);
}

// Writes only the first length bytes. The cache stays invalid even with WriteThrough, because the
// remaining bytes are not known here, and the next Fetch reads the whole register.
void RegisterNode::StorePart(const uint8_t* data, int64_t length) {
  EvalGuard guard(Map(), this);
  const int64_t address = AddressNow();
  cacheValid_ = false;
  port_->WritePort(data, address, length);
  Map().Changed(this, false);
}

void RegisterNode::Set(const uint8_t* pBuffer, int64_t Length, bool) {
  Run([&] {
    CheckWritable();
    const int64_t full = LengthNow();
    if (pBuffer == nullptr) GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "Null buffer");
    if (Length < 0 || Length > full)
      GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT,
                   "Length " + std::to_string(Length) + " is outside 0.." + std::to_string(full));
    if (Length == full)
      Store(pBuffer, Length);
    else
      StorePart(pBuffer, Length);
  });
}

void RegisterNode::Get(uint8_t* pBuffer, int64_t Length, bool, bool IgnoreCache) {
  Run([&] {
    CheckReadable();
    if (pBuffer == nullptr) GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "Null buffer");
    int64_t full = 0;
    const uint8_t* data = Fetch(IgnoreCache, full);
    // Checked after Fetch, which supplies the full length; a shorter request still reads the whole
    // register and copies its first bytes.
    if (Length < 0 || Length > full)
      GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT,
                   "Length " + std::to_string(Length) + " is outside 0.." + std::to_string(full));
    if (Length > 0) std::memcpy(pBuffer, data, static_cast<size_t>(Length));
  });
}

int64_t RegisterNode::GetLength() {
  return Run([&] { return LengthNow(); });
}

int64_t RegisterNode::GetAddress() {
  return Run([&] { return AddressNow(); });
}

}  // namespace Kestravon::GenApi::Detail
