// Float: a floating-point value of its own, of another node, or chosen by an
// index, with Min, Max and an optional Inc as constants or nodes
// (NumberBase.h).

#include "genapi/NodeFactories.h"
#include "genapi/NumberBase.h"
#include "genapi/ValueInterfaces.h"

namespace Kestravon::GenApi::Detail {

namespace {

class Float final : public NumberBase<double, FloatFace<Node>> {
 public:
  Float(NodeMapImpl& map, const char* name) : NumberBase(map, name, kCapFloat) {}
  const char* KindName() const override { return "Float"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (e.id == ElementId::ValidValueSet) return true;  // kept as a property
    return NumberBase::Configure(e, context);
  }

  double ReadFloat(bool verify, bool ignoreCache) override { return ReadValue(verify, ignoreCache); }
  void WriteFloat(double value, bool verify) override { WriteValue(value, verify); }
  double FloatMin() override { return MinValue(); }
  double FloatMax() override { return MaxValue(); }
  // A float has an increment only when described or when its target has one.
  bool FloatHasInc() override {
    if (IncOperand().present) return true;
    if (Node* target = Target()) return target->FloatHasInc();
    return false;
  }
  double FloatInc() override {
    EvalGuard guard(Map(), this);
    if (IncOperand().present) return IncOperand().Read();
    if (Node* target = Target()) return target->FloatInc();
    return 0;
  }
};

}  // namespace

Node* CreateFloat(NodeMapImpl& map, const char* name) { return new (map) Float(map, name); }

}  // namespace Kestravon::GenApi::Detail
