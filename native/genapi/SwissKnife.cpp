// SwissKnife: a read-only floating-point value computed by a formula.

#include "genapi/Faces.h"
#include "genapi/FormulaInputs.h"
#include "genapi/LoadContext.h"
#include "genapi/NodeFactories.h"

#include <cfloat>

namespace Kestravon::GenApi::Detail {

namespace {

class SwissKnife final : public FloatFace<Node> {
 public:
  SwissKnife(NodeMapImpl& map, const char* name) : FloatFace(map, name, kCapFloat) {}
  const char* KindName() const override { return "SwissKnife"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (inputs_.Configure(e, context)) return true;
    if (e.id == ElementId::Formula) {
      formula_ = context.StoreText(e.text);
      return true;
    }
    return Node::Configure(e, context);
  }
  void Finish(LoadContext& context) override {
    if (!formula_) context.FailNode(*this, "The node needs a Formula");
    program_ = inputs_.Compile(context, *this, formula_, Formula::Mode::Float, nullptr);
  }

  // The result is kept while every variable keeps its value; a change of one
  // drops it through the dependency links.
  double ReadFloat(bool, bool ignoreCache) override {
    if (cacheValid_ && !ignoreCache) return cached_;
    EvalGuard guard(Map(), this);
    NodeVariables variables(inputs_.Bindings(), ignoreCache);
    cached_ = program_.Evaluate(variables, Map().formulaScratch_).AsFloat();
    cacheValid_ = valueCacheable_;
    return cached_;
  }
  void DropValueCache() override { cacheValid_ = false; }
  bool ValueCacheValid() const override { return cacheValid_; }
  void WriteFloat(double, bool) override { GENAPI_THROW(this, GENICAM_ERR_ACCESS, "The node is read-only"); }
  double FloatMin() override { return -DBL_MAX; }
  double FloatMax() override { return DBL_MAX; }
  bool FloatHasInc() override { return false; }
  double FloatInc() override { return 0; }

 private:
  FormulaInputs inputs_;
  Formula::Program program_;
  const char* formula_ = nullptr;
  double cached_ = 0;
  bool cacheValid_ = false;
};

}  // namespace

Node* CreateSwissKnife(NodeMapImpl& map, const char* name) { return new SwissKnife(map, name); }

}  // namespace Kestravon::GenApi::Detail
