// IntSwissKnife: a read-only integer computed by a formula in 64-bit integer
// arithmetic. Also the hidden nodes of registers' address elements.

#include "genapi/NodeFactories.h"
#include "genapi/SwissKnifeBase.h"
#include "genapi/ValueInterfaces.h"

namespace Kestravon::GenApi::Detail {

namespace {

class IntSwissKnife final : public SwissKnifeBase<int64_t, IntegerFace<Node>> {
 public:
  IntSwissKnife(NodeMapImpl& map, const char* name) : SwissKnifeBase(map, name, kCapInteger) {}
  const char* KindName() const override { return "IntSwissKnife"; }

  int64_t ReadInt(bool, bool ignoreCache) override { return Evaluate(ignoreCache); }
  void WriteInt(int64_t, bool) override { GENAPI_THROW(this, GENICAM_ERR_ACCESS, "The node is read-only"); }
  int64_t IntMin() override { return INT64_MIN; }
  int64_t IntMax() override { return INT64_MAX; }
  int64_t IntInc() override { return 1; }
};

}  // namespace

Node* CreateIntSwissKnife(NodeMapImpl& map, const char* name) { return new (map) IntSwissKnife(map, name); }

}  // namespace Kestravon::GenApi::Detail
