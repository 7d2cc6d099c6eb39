// MaskedIntReg: a bit field (Bit, or LSB and MSB) of a register of 1 to 8
// bytes. Bit numbers count from the least significant bit for LittleEndian
// registers and from the most significant bit of the whole register for
// BigEndian ones. Writes read, modify and write the whole register.

#include "genapi/LoadContext.h"
#include "genapi/NodeFactories.h"
#include "genapi/RegisterNode.h"
#include "genapi/ValueInterfaces.h"

#include <cstring>

namespace Kestravon::GenApi::Detail {

namespace {

class MaskedIntReg final : public IntegerFace<RegisterNode> {
 public:
  MaskedIntReg(NodeMapImpl& map, const char* name) : IntegerFace(map, name, kCapInteger) {}
  const char* KindName() const override { return "MaskedIntReg"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    switch (e.id) {
      case ElementId::Bit:
        lsb_ = msb_ = context.ParseInt(e);
        hasBits_ = true;
        return true;
      case ElementId::LSB:
        lsb_ = context.ParseInt(e);
        hasBits_ = true;
        return true;
      case ElementId::ValidValueSet:
        ConfigureValidValues(e, context);
        return true;
      case ElementId::MSB:
        msb_ = context.ParseInt(e);
        hasBits_ = true;
        return true;
      default:
        return RegisterNode::Configure(e, context);
    }
  }
  void Finish(LoadContext& context) override {
    RegisterNode::Finish(context);
    if (!hasBits_) context.FailNode(*this, "The register needs Bit or LSB and MSB");
    // Positions are checked against the register's width at access, when it is known.
    if (lsb_ < 0 || msb_ < 0 || lsb_ > 63 || msb_ > 63) context.FailNode(*this, "Bit positions must be 0 to 63");
  }

  int64_t ReadInt(bool, bool ignoreCache) override {
    int64_t length = 0;
    const uint8_t* data = Fetch(ignoreCache, length);
    unsigned low = 0, width = 0;
    Field(length, low, width);
    uint64_t field = LoadBytes(data, length, BigEndianBytes()) >> low;
    if (width < 64) field &= (uint64_t{1} << width) - 1;
    if (SignedValue() && width < 64) {
      const unsigned shift = 64 - width;
      return static_cast<int64_t>(field << shift) >> shift;
    }
    return static_cast<int64_t>(field);
  }
  void WriteInt(int64_t value, bool) override {
    const int64_t length = LengthNow();
    unsigned low = 0, width = 0;
    Field(length, low, width);
    uint8_t bytes[8] = {};
    // The other bits come from the register; a write-only one keeps its cached bytes, or zeros.
    if (Readable() || ValueCacheValid()) {
      int64_t got = 0;
      const uint8_t* data = Fetch(false, got);
      if (got == length) std::memcpy(bytes, data, static_cast<size_t>(length));
    }
    uint64_t raw = LoadBytes(bytes, length, BigEndianBytes());
    const uint64_t mask = (width < 64 ? (uint64_t{1} << width) - 1 : ~uint64_t{0}) << low;
    raw = (raw & ~mask) | ((static_cast<uint64_t>(value) << low) & mask);
    StoreBytes(raw, bytes, length, BigEndianBytes());
    Store(bytes, length);
  }
  int64_t IntMin() override {
    unsigned low = 0, width = 0;
    Field(LengthNow(), low, width);
    if (!SignedValue()) return 0;
    return width >= 64 ? INT64_MIN : -(int64_t{1} << (width - 1));
  }
  int64_t IntMax() override {
    unsigned low = 0, width = 0;
    Field(LengthNow(), low, width);
    if (width >= 64) return INT64_MAX;
    if (SignedValue()) return (int64_t{1} << (width - 1)) - 1;
    return width == 63 ? INT64_MAX : (int64_t{1} << width) - 1;
  }
  int64_t IntInc() override { return 1; }

 protected:
  int64_t MaxKindLength() const override { return 8; }

 private:
  // The field's lowest bit and width in little-endian numbering.
  void Field(int64_t length, unsigned& low, unsigned& width) {
    int64_t lsb = lsb_, msb = msb_;
    if (BigEndianBytes()) {
      lsb = 8 * length - 1 - lsb_;
      msb = 8 * length - 1 - msb_;
    }
    if (lsb < 0 || msb < lsb || msb >= 8 * length)
      GENAPI_THROW(this, GENICAM_ERR_PROPERTY,
                   "Bits " + std::to_string(lsb_) + ".." + std::to_string(msb_) + " do not fit a register of " +
                       std::to_string(length) + " bytes");
    low = static_cast<unsigned>(lsb);
    width = static_cast<unsigned>(msb - lsb + 1);
  }

  int64_t lsb_ = 0;
  int64_t msb_ = 0;
  bool hasBits_ = false;
};

}  // namespace

Node* CreateMaskedIntReg(NodeMapImpl& map, const char* name) { return new (map) MaskedIntReg(map, name); }

}  // namespace Kestravon::GenApi::Detail
