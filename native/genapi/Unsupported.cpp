// Placeholders for node kinds the engine does not support: loaded so that
// references to them resolve, with access mode NI and values that fail.

#include "genapi/NodeFactories.h"
#include "genapi/NodeMapImpl.h"

#include <string>

namespace Kestravon::GenApi::Detail {

namespace {

// Loads like any other node but has no value: each read, write or range query ends in Refuse,
// which names the kind in its message.
class Unsupported final : public Node {
 public:
  Unsupported(NodeMapImpl& map, const char* name, const char* kind)
      : Node(map, name, kCapInteger | kCapFloat | kCapString | kCapBoolean | kCapEnumeration), kind_(kind) {}
  const char* KindName() const override { return kind_; }

  // Accepts every child element unread, so the content of an unsupported kind cannot make loading
  // fail.
  bool Configure(const XmlElement&, LoadContext&) override { return true; }
  int64_t ReadInt(bool, bool) override { Refuse(); }
  void WriteInt(int64_t, bool) override { Refuse(); }
  int64_t IntMin() override { Refuse(); }
  int64_t IntMax() override { Refuse(); }
  int64_t IntInc() override { Refuse(); }
  double ReadFloat(bool, bool) override { Refuse(); }
  void WriteFloat(double, bool) override { Refuse(); }
  double FloatMin() override { Refuse(); }
  double FloatMax() override { Refuse(); }
  double FloatInc() override { Refuse(); }
  GenICam::gcstring ReadText(bool, bool) override { Refuse(); }
  void WriteText(const GenICam::gcstring&, bool) override { Refuse(); }

 protected:
  EAccessMode BaseAccess() override { return NI; }

 private:
  // Being noreturn lets the overrides above call it without returning a value.
  [[noreturn]] void Refuse() const {
    GENAPI_THROW(this, GENICAM_ERR_ACCESS, std::string(kind_) + " nodes are not supported");
  }
  // Only the pointer is kept, so the kind's text must outlive the node.
  const char* kind_;
};

}  // namespace

Node* CreateUnsupported(NodeMapImpl& map, const char* name, const char* kind) {
  return new (map) Unsupported(map, name, kind);
}

}  // namespace Kestravon::GenApi::Detail
