// Integer: a 64-bit value of its own, of another node, or chosen by an index,
// with Min, Max and Inc as constants or nodes.

#include "genapi/NodeFactories.h"
#include "genapi/ValueInterfaces.h"
#include "genapi/ValueSource.h"

namespace Kestravon::GenApi::Detail {

namespace {

// Reads and writes pass through source_. A limit or increment is taken from this node's own
// operand if present, else from the source's target, else from a default.
class Integer final : public IntegerFace<Node> {
 public:
  Integer(NodeMapImpl& map, const char* name) : IntegerFace(map, name, kCapInteger) {}
  const char* KindName() const override { return "Integer"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    // Elements that define the value belong to the source; the switch sees only what it leaves.
    if (source_.Configure(e, context)) return true;
    switch (e.id) {
      case ElementId::Min:
        min_.SetConstant(context.ParseInt(e));
        return true;
      case ElementId::Max:
        max_.SetConstant(context.ParseInt(e));
        return true;
      case ElementId::Inc:
        inc_.SetConstant(context.ParseInt(e));
        // Checks the constant at load; an increment delivered by a node can change later and is
        // checked in IntInc.
        if (inc_.value <= 0) context.Fail(e, "Inc must be positive");
        return true;
      case ElementId::pMin:
        // Resolve also accepts a float node here, noting a deviation, and the limit is then read
        // as a rounded integer.
        min_.SetNode(context.Resolve(e, kCapIntegerLike, kLinkRead | kLinkRange));
        return true;
      case ElementId::pMax:
        max_.SetNode(context.Resolve(e, kCapIntegerLike, kLinkRead | kLinkRange));
        return true;
      case ElementId::pInc:
        inc_.SetNode(context.Resolve(e, kCapIntegerLike, kLinkRead | kLinkRange));
        return true;
      case ElementId::ValidValueSet:
        ConfigureValidValues(e, context);
        return true;
      default:
        return Node::Configure(e, context);
    }
  }
  // The source is completed only once every node has been configured.
  void Finish(LoadContext& context) override { source_.Finish(context, *this); }

  int64_t ReadInt(bool verify, bool ignoreCache) override {
    EvalGuard guard(Map(), this);
    return source_.Read(*this, verify, ignoreCache);
  }
  void WriteInt(int64_t value, bool verify) override {
    EvalGuard guard(Map(), this);
    source_.Write(*this, value, verify);
  }
  // A Min given on this node replaces the target's instead of being combined with it: with Min 10
  // here and 0 at the target, the result is 10.
  int64_t IntMin() override {
    EvalGuard guard(Map(), this);
    if (min_.present) return min_.Read();
    if (Node* target = source_.Target()) return target->IntMin();
    return INT64_MIN;
  }
  int64_t IntMax() override {
    EvalGuard guard(Map(), this);
    if (max_.present) return max_.Read();
    if (Node* target = source_.Target()) return target->IntMax();
    return INT64_MAX;
  }
  int64_t IntInc() override {
    EvalGuard guard(Map(), this);
    // One is the default when neither this node nor a target supplies an increment.
    int64_t inc = 1;
    if (inc_.present)
      inc = inc_.Read();
    else if (Node* target = source_.Target())
      inc = target->IntInc();
    // A zero or negative increment from a node raises an error here, so callers can divide by the
    // result.
    if (inc <= 0) GENAPI_THROW(this, GENICAM_ERR_PROPERTY, "Inc " + std::to_string(inc) + " is not positive");
    return inc;
  }
  // The cache state is the target's if there is one. Without a target only a value kept in this
  // node is reported as valid.
  bool ValueCacheValid() const override {
    if (Node* target = source_.Target()) return target->ValueCacheValid();
    return source_.IsOwn();
  }

 protected:
  EAccessMode BaseAccess() override { return source_.Access(*this); }

 private:
  ValueSource<int64_t> source_;
  // An operand that was not configured has present unset, which is what sends the range methods on
  // to the target.
  Operand<int64_t> min_, max_, inc_;
};

}  // namespace

// Allocates through the map; the loader puts the new node into the map's list, which owns it from
// then on.
Node* CreateInteger(NodeMapImpl& map, const char* name) { return new (map) Integer(map, name); }

}  // namespace Kestravon::GenApi::Detail
