// Integer: a 64-bit value of its own, of another node, or chosen by an index,
// with Min, Max and Inc as constants or nodes (NumberBase.h) and an optional
// ValidValueSet.

#include "genapi/NodeFactories.h"
#include "genapi/NumberBase.h"
#include "genapi/ValueInterfaces.h"

namespace Kestravon::GenApi::Detail {

namespace {

class Integer final : public NumberBase<int64_t, IntegerFace<Node>> {
 public:
  Integer(NodeMapImpl& map, const char* name) : NumberBase(map, name, kCapInteger) {}
  const char* KindName() const override { return "Integer"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (e.id != ElementId::ValidValueSet) return NumberBase::Configure(e, context);
    ConfigureValidValues(e, context);
    return true;
  }

  int64_t ReadInt(bool verify, bool ignoreCache) override { return ReadValue(verify, ignoreCache); }
  void WriteInt(int64_t value, bool verify) override { WriteValue(value, verify); }
  int64_t IntMin() override { return MinValue(); }
  int64_t IntMax() override { return MaxValue(); }
  // Every integer has an increment: 1 unless described or taken from the
  // target, and never below 1, also when a node supplies it.
  int64_t IntInc() override {
    EvalGuard guard(Map(), this);
    int64_t inc = 1;
    if (IncOperand().present)
      inc = IncOperand().Read();
    else if (Node* target = Target())
      inc = target->IntInc();
    if (inc <= 0) GENAPI_THROW(this, GENICAM_ERR_PROPERTY, "Inc " + std::to_string(inc) + " is not positive");
    return inc;
  }
};

}  // namespace

Node* CreateInteger(NodeMapImpl& map, const char* name) { return new (map) Integer(map, name); }

}  // namespace Kestravon::GenApi::Detail
