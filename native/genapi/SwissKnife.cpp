// SwissKnife: a read-only floating-point value computed by a formula.

#include "genapi/NodeFactories.h"
#include "genapi/SwissKnifeBase.h"
#include "genapi/ValueInterfaces.h"

#include <cfloat>

namespace Kestravon::GenApi::Detail {

namespace {

// The double argument selects floating-point formula mode in SwissKnifeBase, which also does the
// parsing, compiling and caching.
class SwissKnife final : public SwissKnifeBase<double, FloatFace<Node>> {
 public:
  SwissKnife(NodeMapImpl& map, const char* name) : SwissKnifeBase(map, name, kCapFloat) {}
  const char* KindName() const override { return "SwissKnife"; }

  // ignoreCache is passed down because Evaluate hands it to the formula's variables as well as
  // skipping its own kept result.
  double ReadFloat(bool, bool ignoreCache) override { return Evaluate(ignoreCache); }
  void WriteFloat(double, bool) override { GENAPI_THROW(this, GENICAM_ERR_ACCESS, "The node is read-only"); }
  // A formula declares no limits here, so the range is that of all finite doubles.
  double FloatMin() override { return -DBL_MAX; }
  double FloatMax() override { return DBL_MAX; }
  bool FloatHasInc() override { return false; }
  double FloatInc() override { return 0; }
};

}  // namespace

Node* CreateSwissKnife(NodeMapImpl& map, const char* name) { return new (map) SwissKnife(map, name); }

}  // namespace Kestravon::GenApi::Detail
