// FloatReg: an IEEE 754 single (4 bytes) or double (8 bytes) in a register.

#include "genapi/NodeFactories.h"
#include "genapi/RegisterNode.h"
#include "genapi/ValueInterfaces.h"

#include <cfloat>
#include <cstring>

namespace Kestravon::GenApi::Detail {

namespace {

// Converts between a double and the raw bytes that RegisterNode fetches and stores. The register's
// length, asked anew on each call, selects single or double precision.
class FloatReg final : public FloatFace<RegisterNode> {
 public:
  FloatReg(NodeMapImpl& map, const char* name) : FloatFace(map, name, kCapFloat) {}
  const char* KindName() const override { return "FloatReg"; }

  double ReadFloat(bool, bool ignoreCache) override {
    int64_t length = 0;
    const uint8_t* data = Fetch(ignoreCache, length);
    const uint64_t raw = LoadBytes(data, length, BigEndianBytes());
    if (length == 4) {
      float value;
      // The 4 bytes sit in the low half of raw. Copying the bits keeps the pattern, so 0x3F800000
      // becomes 1.0, where a numeric cast would give 1065353216.
      const auto bits = static_cast<uint32_t>(raw);
      std::memcpy(&value, &bits, 4);
      return value;
    }
    double value;
    std::memcpy(&value, &raw, 8);
    return value;
  }
  void WriteFloat(double value, bool) override {
    const int64_t length = LengthNow();
    uint64_t raw;
    if (length == 4) {
      // Narrowing rounds to single precision, so a value such as 0.1 reads back slightly different
      // from what was written.
      const auto single = static_cast<float>(value);
      uint32_t bits;
      std::memcpy(&bits, &single, 4);
      raw = bits;
    } else {
      std::memcpy(&raw, &value, 8);
    }
    uint8_t bytes[8];
    StoreBytes(raw, bytes, length, BigEndianBytes());
    Store(bytes, length);
  }
  // The range follows the stored format: a 4-byte register reports the limits of float although
  // the interface uses double.
  double FloatMin() override { return LengthNow() == 4 ? -FLT_MAX : -DBL_MAX; }
  double FloatMax() override { return LengthNow() == 4 ? FLT_MAX : DBL_MAX; }
  bool FloatHasInc() override { return false; }
  double FloatInc() override { return 0; }

 protected:
  // The methods above treat each length other than 4 as 8, so no further length may be admitted
  // without changing them.
  bool LengthAllowed(int64_t length) const override { return length == 4 || length == 8; }
};

}  // namespace

Node* CreateFloatReg(NodeMapImpl& map, const char* name) { return new (map) FloatReg(map, name); }

}  // namespace Kestravon::GenApi::Detail
