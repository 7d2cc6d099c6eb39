#pragma once
// What SwissKnife and IntSwissKnife share: a read-only value computed by one
// formula over the nodes bound through pVariable, in the arithmetic of T. The
// result is kept while every variable keeps its value; a change of one drops
// it through the dependency links.

#include "genapi/FormulaInputs.h"
#include "genapi/LoadContext.h"
#include "genapi/NodeMapImpl.h"

#include <type_traits>

namespace Kestravon::GenApi::Detail {

template <class T, class Face>
class SwissKnifeBase : public Face {
 public:
  static constexpr Formula::Mode kMode = std::is_same_v<T, int64_t> ? Formula::Mode::Integer : Formula::Mode::Float;

  using Face::Face;

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (inputs_.Configure(e, context)) return true;
    if (e.id == ElementId::Formula) {
      formula_ = context.StoreText(e.text);
      formulaAt_ = e.sourceOffset;
      return true;
    }
    return Node::Configure(e, context);
  }
  void Finish(LoadContext& context) override {
    if (!formula_) context.FailNode(*this, "The node needs a Formula");
    program_ = inputs_.Compile(context, ElementId::Formula, formulaAt_, formula_, kMode, nullptr);
  }
  void DropValueCache() override { cacheValid_ = false; }
  bool ValueCacheValid() const override { return cacheValid_; }

 protected:
  T Evaluate(bool ignoreCache) {
    if (cacheValid_ && !ignoreCache) return cached_;
    EvalGuard guard(this->Map(), this);
    NodeVariables variables(inputs_.Bindings(), ignoreCache);
    const Formula::Value result = program_.Evaluate(variables, this->Map().formulaScratch_);
    if constexpr (std::is_same_v<T, int64_t>)
      cached_ = result.AsInteger();
    else
      cached_ = result.AsFloat();
    cacheValid_ = this->valueCacheable_;
    return cached_;
  }

 private:
  FormulaInputs inputs_;
  Formula::Program program_;
  const char* formula_ = nullptr;
  ptrdiff_t formulaAt_ = 0;
  T cached_ = 0;
  bool cacheValid_ = false;
};

}  // namespace Kestravon::GenApi::Detail
