// Boolean: on when the value node holds OnValue (default 1), off when it holds
// OffValue (default 0). As an integer it reads 1 or 0.

#include <Kestravon/GenApi/IBoolean.h>

#include "genapi/NodeFactories.h"
#include "genapi/TextParse.h"
#include "genapi/ValueSource.h"

#include <strings.h>

namespace Kestravon::GenApi::Detail {

namespace {

class Boolean final : public Node, public virtual IBoolean {
 public:
  Boolean(NodeMapImpl& map, const char* name) : Node(map, name, kCapBoolean) {}
  const char* KindName() const override { return "Boolean"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (source_.Configure(e, context)) return true;
    switch (e.id) {
      case ElementId::OnValue:
        on_ = context.ParseInt(e);
        return true;
      case ElementId::OffValue:
        off_ = context.ParseInt(e);
        return true;
      default:
        return Node::Configure(e, context);
    }
  }
  void Finish(LoadContext& context) override {
    source_.Finish(context, *this);
    // A default can clash too: OnValue 0 with no OffValue leaves both at 0, and a raw 0 would then
    // read as on, with no way to read off.
    if (on_ == off_) context.FailNode(*this, "OnValue and OffValue must differ");
  }

  // With OnValue 5 and OffValue 0, raw 5 reads 1, raw 0 reads 0 and raw 3 throws.
  int64_t ReadInt(bool verify, bool ignoreCache) override {
    EvalGuard guard(Map(), this);
    const int64_t raw = source_.Read(*this, verify, ignoreCache);
    if (raw == on_) return 1;
    if (raw == off_) return 0;
    GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                 "Value " + std::to_string(raw) + " is neither OnValue " + std::to_string(on_) + " nor OffValue " +
                     std::to_string(off_));
  }
  void WriteInt(int64_t value, bool verify) override {
    EvalGuard guard(Map(), this);
    // Any nonzero value counts as on, so 2 writes OnValue.
    source_.Write(*this, value != 0 ? on_ : off_, verify);
  }
  int64_t IntMin() override { return 0; }
  int64_t IntMax() override { return 1; }
  int64_t IntInc() override { return 1; }
  bool ValueCacheValid() const override {
    if (Node* target = source_.Target()) return target->ValueCacheValid();
    return source_.IsOwn();
  }

  // IBoolean.
  INode* GetNode() override { return this; }
  void SetValue(bool Value, bool Verify = true) override {
    Run([&] {
      CheckWritable();
      WriteInt(Value ? 1 : 0, Verify);
      Map().Changed(this, false);
      if (Verify && Access() == RW) ReadInt(false, true);
    });
  }
  bool GetValue(bool Verify = false, bool IgnoreCache = false) override {
    return Run([&] {
      CheckReadable();
      return ReadInt(Verify, IgnoreCache) != 0;
    });
  }
  GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override {
    return GetValue(Verify, IgnoreCache) ? "true" : "false";
  }
  void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override {
    const std::string text(Trim(ValueStr.str()));
    if (strcasecmp(text.c_str(), "true") == 0 || text == "1")
      SetValue(true, Verify);
    else if (strcasecmp(text.c_str(), "false") == 0 || text == "0")
      SetValue(false, Verify);
    else
      GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "'" + ValueStr.str() + "' is not a boolean");
  }
  bool IsValueCacheValid() const override {
    return Run([&] { return ValueCacheValid(); });
  }

 protected:
  EAccessMode BaseAccess() override { return source_.Access(*this); }

 private:
  ValueSource<int64_t> source_;
  int64_t on_ = 1;
  int64_t off_ = 0;
};

}  // namespace

Node* CreateBoolean(NodeMapImpl& map, const char* name) { return new (map) Boolean(map, name); }

}  // namespace Kestravon::GenApi::Detail
