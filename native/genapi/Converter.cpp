// Converter: a floating-point view of another node through two formulas.

#include "genapi/ConverterBase.h"
#include "genapi/NodeFactories.h"
#include "genapi/ValueInterfaces.h"

namespace Kestravon::GenApi::Detail {

namespace {

// Gives ConverterBase<double> its float interface: reads and writes pass straight to the base, and
// both limits come from its Range.
class Converter final : public ConverterBase<double, FloatFace<Node>> {
 public:
  Converter(NodeMapImpl& map, const char* name) : ConverterBase(map, name, kCapFloat) {}
  const char* KindName() const override { return "Converter"; }

  double ReadFloat(bool verify, bool ignoreCache) override { return ReadValue(verify, ignoreCache); }
  void WriteFloat(double value, bool verify) override { WriteValue(value, verify); }
  double FloatMin() override {
    double low, high;
    // Range converts both ends, as a falling formula swaps them; the unused one is dropped.
    Range(low, high);
    return low;
  }
  double FloatMax() override {
    double low, high;
    Range(low, high);
    return high;
  }
  // Equal raw steps need not stay equal: TO*TO turns 1, 2, 3 into 1, 4, 9.
  bool FloatHasInc() override { return false; }
  double FloatInc() override { return 0; }
};

}  // namespace

Node* CreateConverter(NodeMapImpl& map, const char* name) { return new (map) Converter(map, name); }

}  // namespace Kestravon::GenApi::Detail
