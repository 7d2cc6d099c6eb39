#pragma once
// What the register kinds (IntReg, MaskedIntReg, FloatReg, StringReg,
// Register) share: the address (Address, pAddress, inline IntSwissKnife and
// pIndex terms), the length, the port, the access mode, the byte order and
// sign, and the cache of the register's bytes.

#include <Kestravon/GenApi/IRegister.h>

#include "genapi/Node.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Kestravon::GenApi::Detail {

class PortNode;

class RegisterNode : public Node, public virtual IRegister {
 public:
  RegisterNode(NodeMapImpl& map, const char* name, uint16_t caps) : Node(map, name, caps | kCapRegister) {}

  // IRegister.
  void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) override;
  void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) override;
  int64_t GetLength() override;
  int64_t GetAddress() override;

  bool Configure(const XmlElement& element, LoadContext& context) override;
  void Finish(LoadContext& context) override;
  ECachingMode OwnCachingMode() const override { return static_cast<ECachingMode>(caching_); }
  void DropValueCache() override { cacheValid_ = false; }
  bool ValueCacheValid() const override { return cacheValid_; }

  // With the map's lock held.
  int64_t AddressNow() { return terms_.empty() ? address_ : ComputeAddress(); }
  int64_t LengthNow() { return lengthNode_ == nullptr ? length_ : ComputeLength(); }
  // The register's bytes, from the cache or the port; valid until the next access.
  const uint8_t* Fetch(bool ignoreCache, int64_t& length);
  // Writes the whole register and updates the cache by the caching mode.
  void Store(const uint8_t* data, int64_t length);
  // Writes the first length bytes only.
  void StorePart(const uint8_t* data, int64_t length);
  bool BigEndianBytes() const { return endianess_ == BigEndian; }
  bool SignedValue() const { return sign_ == Signed; }
  bool Readable() const { return accessMode_ == RO || accessMode_ == RW; }

 protected:
  EAccessMode BaseAccess() override;
  // The longest length the kind allows (StringReg and Register: the cap of all registers).
  virtual int64_t MaxKindLength() const;
  // Lengths other than these are refused (FloatReg: 4 and 8).
  virtual bool LengthAllowed(int64_t length) const { return length >= 1 && length <= MaxKindLength(); }

 private:
  struct AddressTerm {
    Node* node;        // pAddress, inline IntSwissKnife or pIndex
    Node* offsetNode;  // pIndex pOffset
    int64_t offset;    // pIndex Offset; 0 for the register's length
    bool index;
  };
  void CheckLength(int64_t length);
  int64_t ComputeAddress();
  int64_t ComputeLength();

  std::vector<AddressTerm> terms_;
  std::vector<uint8_t> cache_;
  int64_t address_ = 0;
  int64_t length_ = 0;
  Node* lengthNode_ = nullptr;
  PortNode* port_ = nullptr;
  bool hasAddress_ = false;
  bool hasLength_ = false;
  bool cacheValid_ = false;
  uint8_t accessMode_ = RO;
  uint8_t caching_ = WriteThrough;
  uint8_t endianess_ = LittleEndian;
  uint8_t sign_ = Unsigned;
};

// Unsigned integers of 1 to 8 bytes in either byte order.
uint64_t LoadAnyBytes(const uint8_t* data, int64_t length, bool bigEndian);
void StoreBytes(uint64_t value, uint8_t* data, int64_t length, bool bigEndian);

// LoadAnyBytes, with the usual register widths as one load.
inline uint64_t LoadBytes(const uint8_t* data, int64_t length, bool bigEndian) {
  if constexpr (std::endian::native == std::endian::little) {
    if (length == 4) {
      uint32_t v;
      std::memcpy(&v, data, 4);
      return bigEndian ? __builtin_bswap32(v) : v;
    }
    if (length == 8) {
      uint64_t v;
      std::memcpy(&v, data, 8);
      return bigEndian ? __builtin_bswap64(v) : v;
    }
  }
  return LoadAnyBytes(data, length, bigEndian);
}

}  // namespace Kestravon::GenApi::Detail
