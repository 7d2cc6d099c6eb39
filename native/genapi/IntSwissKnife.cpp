// IntSwissKnife: a read-only integer computed by a formula in 64-bit integer
// arithmetic. Also the hidden nodes of registers' address elements.

#include "genapi/Faces.h"
#include "genapi/FormulaInputs.h"
#include "genapi/LoadContext.h"
#include "genapi/NodeFactories.h"

namespace Kestravon::GenApi::Detail {

namespace {

class IntSwissKnife final : public IntegerFace<Node> {
 public:
  IntSwissKnife(NodeMapImpl& map, const char* name) : IntegerFace(map, name, kCapInteger) {}
  const char* KindName() const override { return "IntSwissKnife"; }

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
    program_ = inputs_.Compile(context, *this, formula_, Formula::Mode::Integer, nullptr);
  }

  // The result is kept while every variable keeps its value; a change of one
  // drops it through the dependency links.
  int64_t ReadInt(bool, bool ignoreCache) override {
    if (cacheValid_ && !ignoreCache) return cached_;
    EvalGuard guard(Map(), this);
    NodeVariables variables(inputs_.Bindings(), ignoreCache);
    cached_ = program_.Evaluate(variables, Map().formulaScratch_).AsInteger();
    cacheValid_ = valueCacheable_;
    return cached_;
  }
  void DropValueCache() override { cacheValid_ = false; }
  bool ValueCacheValid() const override { return cacheValid_; }
  void WriteInt(int64_t, bool) override { GENAPI_THROW(this, GENICAM_ERR_ACCESS, "The node is read-only"); }
  int64_t IntMin() override { return INT64_MIN; }
  int64_t IntMax() override { return INT64_MAX; }
  int64_t IntInc() override { return 1; }

 private:
  FormulaInputs inputs_;
  Formula::Program program_;
  const char* formula_ = nullptr;
  int64_t cached_ = 0;
  bool cacheValid_ = false;
};

}  // namespace

Node* CreateIntSwissKnife(NodeMapImpl& map, const char* name) { return new IntSwissKnife(map, name); }

}  // namespace Kestravon::GenApi::Detail
