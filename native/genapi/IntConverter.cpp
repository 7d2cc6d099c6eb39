// IntConverter: an integer view of another node through two formulas
// evaluated in 64-bit integer arithmetic.

#include "genapi/ConverterBase.h"
#include "genapi/NodeFactories.h"
#include "genapi/ValueInterfaces.h"

namespace Kestravon::GenApi::Detail {

namespace {

// Reading and writing go straight to the converter base, which holds the formulas and is
// instantiated here for int64_t.
class IntConverter final : public ConverterBase<int64_t, IntegerFace<Node>> {
 public:
  IntConverter(NodeMapImpl& map, const char* name) : ConverterBase(map, name, kCapInteger) {}
  const char* KindName() const override { return "IntConverter"; }

  int64_t ReadInt(bool verify, bool ignoreCache) override { return ReadValue(verify, ignoreCache); }
  void WriteInt(int64_t value, bool verify) override { WriteValue(value, verify); }
  // Range yields both ends together. IntMin and IntMax each call it anew and keep one end, so
  // nothing is remembered between the two calls.
  int64_t IntMin() override {
    int64_t low, high;
    Range(low, high);
    return low;
  }
  int64_t IntMax() override {
    int64_t low, high;
    Range(low, high);
    return high;
  }
  // A fixed step of 1, not derived from the converted node.
  int64_t IntInc() override { return 1; }
};

}  // namespace

Node* CreateIntConverter(NodeMapImpl& map, const char* name) { return new (map) IntConverter(map, name); }

}  // namespace Kestravon::GenApi::Detail
