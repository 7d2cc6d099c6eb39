// IntReg: a signed or unsigned integer of 1 to 8 bytes in a register.

#include "genapi/NodeFactories.h"
#include "genapi/RegisterNode.h"
#include "genapi/ValueInterfaces.h"

namespace Kestravon::GenApi::Detail {

namespace {

// Converts between int64_t and the bytes that RegisterNode fetches and stores; length, sign and
// byte order come from the register.
class IntReg final : public IntegerFace<RegisterNode> {
 public:
  IntReg(NodeMapImpl& map, const char* name) : IntegerFace(map, name, kCapInteger) {}
  const char* KindName() const override { return "IntReg"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (e.id != ElementId::ValidValueSet) return RegisterNode::Configure(e, context);
    ConfigureValidValues(e, context);
    return true;
  }

  int64_t ReadInt(bool, bool ignoreCache) override {
    int64_t length = 0;
    const uint8_t* data = Fetch(ignoreCache, length);
    const uint64_t raw = LoadBytes(data, length, BigEndianBytes());
    if (SignedValue() && length < 8) {
      // Moves the sign bit of a short value to bit 63 and back, filling with copies of it. For 2
      // bytes 0xFFFE the shift is 48 and the result is -2.
      const unsigned shift = static_cast<unsigned>(64 - 8 * length);
      return static_cast<int64_t>(raw << shift) >> shift;
    }
    return static_cast<int64_t>(raw);
  }
  void WriteInt(int64_t value, bool) override {
    const int64_t length = LengthNow();
    uint8_t bytes[8];
    StoreBytes(static_cast<uint64_t>(value), bytes, length, BigEndianBytes());
    Store(bytes, length);
  }
  int64_t IntMin() override {
    const int64_t length = LengthNow();
    if (!SignedValue()) return 0;
    // Two signed bytes give -32768 here and 32767 in IntMax. Eight bytes are a case of their own.
    return length >= 8 ? INT64_MIN : -(int64_t{1} << (8 * length - 1));
  }
  int64_t IntMax() override {
    const int64_t length = LengthNow();
    // An unsigned 8-byte register is also capped at INT64_MAX, the most the interface can express;
    // shifting by 64 would be undefined.
    if (length >= 8) return INT64_MAX;
    return SignedValue() ? (int64_t{1} << (8 * length - 1)) - 1 : (int64_t{1} << (8 * length)) - 1;
  }
  int64_t IntInc() override { return 1; }

 protected:
  // WriteInt's buffer and the 64-bit raw value hold at most this many bytes.
  int64_t MaxKindLength() const override { return 8; }
};

}  // namespace

Node* CreateIntReg(NodeMapImpl& map, const char* name) { return new (map) IntReg(map, name); }

}  // namespace Kestravon::GenApi::Detail
