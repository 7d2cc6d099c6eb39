#pragma once
// What Converter and IntConverter share: a value node (pValue) whose raw
// value is turned into the converter's value by FormulaFrom (the raw value is
// TO) and back by FormulaTo (the converter's value is FROM). The range is the
// image of the value node's range; Slope says which end maps to which.

#include "genapi/EnumTexts.h"
#include "genapi/FormulaInputs.h"
#include "genapi/LoadContext.h"
#include "genapi/NodeMapImpl.h"
#include "genapi/ValueSource.h"

#include <algorithm>

namespace Kestravon::GenApi::Detail {

template <class T, class Face>
class ConverterBase : public Face {
 public:
  static constexpr Formula::Mode kMode = std::is_same_v<T, int64_t> ? Formula::Mode::Integer : Formula::Mode::Float;

  using Face::Face;

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (inputs_.Configure(e, context)) return true;
    switch (e.id) {
      case ElementId::FormulaTo:
        to_ = context.StoreText(e.text);
        toAt_ = e.sourceOffset;
        return true;
      case ElementId::FormulaFrom:
        from_ = context.StoreText(e.text);
        fromAt_ = e.sourceOffset;
        return true;
      case ElementId::pValue:
        target_ = context.Resolve(e, kCapIntegerLike | kCapFloat, kLinkRead | kLinkWrite | kLinkValue);
        return true;
      case ElementId::Slope:
        slope_ = static_cast<ESlope>(context.ParseEnum(e, EnumTable::Slope));
        return true;
      case ElementId::IsLinear:
        return true;  // kept as a property
      default:
        return Node::Configure(e, context);
    }
  }
  void Finish(LoadContext& context) override {
    if (!target_) context.FailNode(*this, "The converter needs pValue");
    if (!to_ || !from_) context.FailNode(*this, "The converter needs FormulaTo and FormulaFrom");
    toProgram_ = inputs_.Compile(context, ElementId::FormulaTo, toAt_, to_, kMode, "FROM");
    fromProgram_ = inputs_.Compile(context, ElementId::FormulaFrom, fromAt_, from_, kMode, "TO");
  }

 protected:
  // The converter's value for a raw value.
  T Convert(T raw, bool ignoreCache) {
    NodeVariables variables(inputs_.Bindings(), ignoreCache, Box(raw));
    return Unbox(fromProgram_.Evaluate(variables, this->Map().formulaScratch_));
  }
  T ReadValue(bool verify, bool ignoreCache) {
    EvalGuard guard(this->Map(), this);
    return Convert(ReadNumber<T>(*target_, verify, ignoreCache), ignoreCache);
  }
  void WriteValue(T value, bool verify) {
    EvalGuard guard(this->Map(), this);
    NodeVariables variables(inputs_.Bindings(), false, Box(value));
    const Formula::Value raw = toProgram_.Evaluate(variables, this->Map().formulaScratch_);
    if ((target_->Caps() & kCapFloat) != 0 && !(target_->Caps() & kCapIntegerLike))
      target_->WriteFloat(raw.AsFloat(), verify);
    else
      target_->WriteInt(raw.AsInteger(), verify);
  }
  // The images of the value node's minimum and maximum, ordered.
  void Range(T& low, T& high) {
    EvalGuard guard(this->Map(), this);
    T a, b;
    if constexpr (std::is_same_v<T, int64_t>) {
      a = Convert(target_->IntMin(), false);
      b = Convert(target_->IntMax(), false);
    } else {
      a = Convert(target_->FloatMin(), false);
      b = Convert(target_->FloatMax(), false);
    }
    if (slope_ == Increasing) {
      low = a, high = b;
    } else if (slope_ == Decreasing) {
      low = b, high = a;
    } else {
      low = std::min(a, b), high = std::max(a, b);
    }
  }
  EAccessMode BaseAccess() override { return target_->Access(); }
  bool ValueCacheValid() const override { return target_->ValueCacheValid(); }

 private:
  static Formula::Value Box(T value) {
    if constexpr (std::is_same_v<T, int64_t>)
      return Formula::Value::Int(value);
    else
      return Formula::Value::Float(value);
  }
  static T Unbox(const Formula::Value& value) {
    if constexpr (std::is_same_v<T, int64_t>)
      return value.AsInteger();
    else
      return value.AsFloat();
  }

  FormulaInputs inputs_;
  Formula::Program toProgram_, fromProgram_;
  Node* target_ = nullptr;
  const char* to_ = nullptr;
  const char* from_ = nullptr;
  ptrdiff_t toAt_ = 0, fromAt_ = 0;
  ESlope slope_ = Automatic;
};

}  // namespace Kestravon::GenApi::Detail
