#pragma once
// What Integer and Float share: a value of its own, of another node, or
// chosen by an index (ValueSource), with Min, Max and Inc as constants or
// nodes. A node without Min or Max of its own takes those of the node it reads
// (pValue), else the widest range of T. What Inc means differs between the
// two kinds and stays with them, as does the ValidValueSet.

#include "genapi/LoadContext.h"
#include "genapi/NodeMapImpl.h"
#include "genapi/ValueSource.h"

#include <limits>

namespace Kestravon::GenApi::Detail {

template <class T, class Face>
class NumberBase : public Face {
 public:
  using Face::Face;

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (source_.Configure(e, context)) return true;
    constexpr uint16_t kCaps = kNumberCaps<T>;
    switch (e.id) {
      case ElementId::Min:
        min_.SetConstant(ParseNumber<T>(context, e));
        return true;
      case ElementId::Max:
        max_.SetConstant(ParseNumber<T>(context, e));
        return true;
      case ElementId::Inc:
        inc_.SetConstant(ParseNumber<T>(context, e));
        if (!(inc_.value > 0)) context.Fail(e, "Inc must be positive");
        return true;
      case ElementId::pMin:
        min_.SetNode(context.Resolve(e, kCaps, kLinkRead | kLinkRange));
        return true;
      case ElementId::pMax:
        max_.SetNode(context.Resolve(e, kCaps, kLinkRead | kLinkRange));
        return true;
      case ElementId::pInc:
        inc_.SetNode(context.Resolve(e, kCaps, kLinkRead | kLinkRange));
        return true;
      default:
        return Node::Configure(e, context);
    }
  }
  void Finish(LoadContext& context) override { source_.Finish(context, *this); }

  bool ValueCacheValid() const override {
    if (Node* target = source_.Target()) return target->ValueCacheValid();
    return source_.IsOwn();
  }

 protected:
  EAccessMode BaseAccess() override { return source_.Access(*this); }

  T ReadValue(bool verify, bool ignoreCache) {
    EvalGuard guard(this->Map(), this);
    return source_.Read(*this, verify, ignoreCache);
  }
  void WriteValue(T value, bool verify) {
    EvalGuard guard(this->Map(), this);
    source_.Write(*this, value, verify);
  }
  T MinValue() {
    EvalGuard guard(this->Map(), this);
    if (min_.present) return min_.Read();
    if (Node* target = source_.Target()) return NumberMin<T>(*target);
    return std::numeric_limits<T>::lowest();
  }
  T MaxValue() {
    EvalGuard guard(this->Map(), this);
    if (max_.present) return max_.Read();
    if (Node* target = source_.Target()) return NumberMax<T>(*target);
    return std::numeric_limits<T>::max();
  }

  // Inc as described (Inc or pInc), and the node the value is read from, if any.
  const Operand<T>& IncOperand() const { return inc_; }
  Node* Target() const { return source_.Target(); }

 private:
  ValueSource<T> source_;
  Operand<T> min_, max_, inc_;
};

}  // namespace Kestravon::GenApi::Detail
