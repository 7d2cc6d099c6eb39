// String: text of its own (Value, kept in memory and writable) or of another
// string node (pValue).

#include <Kestravon/Limits.h>

#include "genapi/LoadContext.h"
#include "genapi/NodeFactories.h"
#include "genapi/ValueInterfaces.h"

namespace Kestravon::GenApi::Detail {

namespace {

// Each method branches on target_: when it is set, the call is passed on to that node, otherwise
// own_ is used. Finish makes sure that exactly one of the two was configured.
class String final : public StringFace<Node> {
 public:
  String(NodeMapImpl& map, const char* name) : StringFace(map, name, kCapString) {}
  const char* KindName() const override { return "String"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    switch (e.id) {
      case ElementId::Value:
        own_ = context.StoreText(e);
        // A separate flag, because an empty Value is still a given one and could not be told from
        // a missing one by own_ alone.
        hasOwn_ = true;
        return true;
      case ElementId::pValue:
        target_ = context.Resolve(e, kCapString, kLinkRead | kLinkWrite | kLinkValue);
        return true;
      default:
        return Node::Configure(e, context);
    }
  }
  void Finish(LoadContext& context) override {
    // The two sides are equal when both forms are given or when neither is, so one comparison
    // catches both mistakes.
    if (hasOwn_ == (target_ != nullptr)) context.FailNode(*this, "The string needs either Value or pValue");
  }

  GenICam::gcstring ReadText(bool verify, bool ignoreCache) override {
    if (!target_) return own_;
    EvalGuard guard(Map(), this);
    return target_->ReadText(verify, ignoreCache);
  }
  void WriteText(const GenICam::gcstring& value, bool verify) override {
    if (!target_) {
      // The limit is the one TextMaxLength reports; text of exactly that size is accepted. On
      // refusal own_ keeps its old text.
      if (value.size() > Limits::kMaxRegisterBytes)
        GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE, "Text longer than " + std::to_string(Limits::kMaxRegisterBytes));
      own_ = value;
      return;
    }
    EvalGuard guard(Map(), this);
    target_->WriteText(value, verify);
  }
  int64_t TextMaxLength() override {
    if (!target_) return static_cast<int64_t>(Limits::kMaxRegisterBytes);
    EvalGuard guard(Map(), this);
    return target_->TextMaxLength();
  }
  // Text held in memory has no slower source behind it, so it counts as valid at all times.
  bool ValueCacheValid() const override { return target_ ? target_->ValueCacheValid() : true; }

 protected:
  EAccessMode BaseAccess() override { return target_ ? target_->Access() : RW; }

 private:
  GenICam::gcstring own_;
  Node* target_ = nullptr;
  bool hasOwn_ = false;
};

}  // namespace

Node* CreateString(NodeMapImpl& map, const char* name) { return new (map) String(map, name); }

}  // namespace Kestravon::GenApi::Detail
