// Float: a floating-point value of its own, of another node, or chosen by an
// index, with Min, Max and an optional Inc as constants or nodes.

#include "genapi/NodeFactories.h"
#include "genapi/ValueInterfaces.h"
#include "genapi/ValueSource.h"

#include <cfloat>

namespace Kestravon::GenApi::Detail {

namespace {

// The value comes from source_. Each of Min, Max and Inc is looked up in the same order: the
// node's own operand, then the source's target node, then a fixed default.
class Float final : public FloatFace<Node> {
 public:
  Float(NodeMapImpl& map, const char* name) : FloatFace(map, name, kCapFloat) {}
  const char* KindName() const override { return "Float"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (source_.Configure(e, context)) return true;
    constexpr uint16_t kCaps = kNumberCaps<double>;
    switch (e.id) {
      case ElementId::Min:
        min_.SetConstant(context.ParseFloat(e));
        return true;
      case ElementId::Max:
        max_.SetConstant(context.ParseFloat(e));
        return true;
      case ElementId::Inc:
        inc_.SetConstant(context.ParseFloat(e));
        // Written as a negated comparison so that NaN is refused too; inc_.value <= 0 would be
        // false for NaN and let it through.
        if (!(inc_.value > 0)) context.Fail(e, "Inc must be positive");
        return true;
      case ElementId::pMin:
        // As a range link the node takes part in the cycle check and passes its faults on to this
        // one, but it has no say in whether this node's value can be cached.
        min_.SetNode(context.Resolve(e, kCaps, kLinkRead | kLinkRange));
        return true;
      case ElementId::pMax:
        max_.SetNode(context.Resolve(e, kCaps, kLinkRead | kLinkRange));
        return true;
      case ElementId::pInc:
        inc_.SetNode(context.Resolve(e, kCaps, kLinkRead | kLinkRange));
        return true;
      case ElementId::ValidValueSet:
        return true;  // kept as a property
      default:
        return Node::Configure(e, context);
    }
  }
  // Runs after all nodes are configured, so the source sees its complete set of elements.
  void Finish(LoadContext& context) override { source_.Finish(context, *this); }

  double ReadFloat(bool verify, bool ignoreCache) override {
    EvalGuard guard(Map(), this);
    return source_.Read(*this, verify, ignoreCache);
  }
  void WriteFloat(double value, bool verify) override {
    EvalGuard guard(Map(), this);
    source_.Write(*this, value, verify);
  }
  double FloatMin() override {
    EvalGuard guard(Map(), this);
    if (min_.present) return min_.Read();
    if (Node* target = source_.Target()) return target->FloatMin();
    // The lowest finite double is -DBL_MAX; DBL_MIN is the smallest positive normal number.
    return -DBL_MAX;
  }
  double FloatMax() override {
    EvalGuard guard(Map(), this);
    if (max_.present) return max_.Read();
    if (Node* target = source_.Target()) return target->FloatMax();
    return DBL_MAX;
  }
  // Follows the same order as FloatInc, so that true here means FloatInc has an operand or a
  // target to ask.
  bool FloatHasInc() override {
    if (inc_.present) return true;
    if (Node* target = source_.Target()) return target->FloatHasInc();
    return false;
  }
  double FloatInc() override {
    EvalGuard guard(Map(), this);
    if (inc_.present) return inc_.Read();
    if (Node* target = source_.Target()) return target->FloatInc();
    // Zero stands for no increment; ask FloatHasInc first to tell the cases apart.
    return 0;
  }
  // With a target the answer is that node's; otherwise only a value of this node's own is valid.
  bool ValueCacheValid() const override {
    if (Node* target = source_.Target()) return target->ValueCacheValid();
    return source_.IsOwn();
  }

 protected:
  EAccessMode BaseAccess() override { return source_.Access(*this); }

 private:
  ValueSource<double> source_;
  Operand<double> min_, max_, inc_;
};

}  // namespace

Node* CreateFloat(NodeMapImpl& map, const char* name) { return new (map) Float(map, name); }

}  // namespace Kestravon::GenApi::Detail
