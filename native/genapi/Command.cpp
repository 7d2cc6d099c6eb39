// Command: executing writes CommandValue (or the value of pCommandValue) to
// the value node. The command is done once the value node no longer holds the
// command value, or at once when the value node cannot be read back.

#include <Kestravon/GenApi/ICommand.h>

#include "genapi/NodeFactories.h"
#include "genapi/TextParse.h"
#include "genapi/ValueSource.h"

#include <strings.h>

namespace Kestravon::GenApi::Detail {

namespace {

class Command final : public Node, public virtual ICommand {
 public:
  Command(NodeMapImpl& map, const char* name) : Node(map, name, kCapCommand) {}
  const char* KindName() const override { return "Command"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (source_.Configure(e, context)) return true;
    switch (e.id) {
      case ElementId::CommandValue:
        commandValue_.SetConstant(context.ParseInt(e));
        return true;
      case ElementId::pCommandValue:
        commandValue_.SetNode(context.Resolve(e, kCapIntegerLike, kLinkRead));
        return true;
      default:
        return Node::Configure(e, context);
    }
  }
  void Finish(LoadContext& context) override {
    source_.Finish(context, *this);
    if (!commandValue_.present) context.FailNode(*this, "The command needs CommandValue or pCommandValue");
  }

  // The command's value node holds the command value while it runs.
  int64_t ReadInt(bool, bool) override { return DoneNow() ? 0 : 1; }
  void WriteInt(int64_t value, bool verify) override {
    if (value != 0) ExecuteNow(verify);
  }

  // ICommand.
  INode* GetNode() override { return this; }
  void Execute(bool Verify = true) override {
    Run([&] {
      CheckWritable();
      ExecuteNow(Verify);
      Map().Changed(this, false);
    });
  }
  bool IsDone(bool = true) override {
    return Run([&] { return DoneNow(); });
  }
  // "1" while the command runs, "0" when it is done; "1" executes.
  GenICam::gcstring ToString(bool = false, bool = false) override { return IsDone() ? "0" : "1"; }
  void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override {
    const std::string text(Trim(ValueStr.str()));
    if (text == "1" || strcasecmp(text.c_str(), "true") == 0)
      Execute(Verify);
    else if (!(text == "0" || strcasecmp(text.c_str(), "false") == 0))
      GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "'" + ValueStr.str() + "' is neither 1 nor 0");
  }
  bool IsValueCacheValid() const override { return false; }

 protected:
  EAccessMode BaseAccess() override {
    const EAccessMode mode = source_.Access(*this);
    // A command is executed, not read: a readable target only tells whether it is done.
    if (mode == RW || mode == WO) return WO == mode ? WO : RW;
    return mode == RO ? NA : mode;
  }

 private:
  void ExecuteNow(bool verify) {
    EvalGuard guard(Map(), this);
    source_.Write(*this, commandValue_.Read(), verify);
    executed_ = true;
  }
  bool DoneNow() {
    EvalGuard guard(Map(), this);
    if (!executed_) return true;
    const EAccessMode mode = source_.Access(*this);
    if (mode != RO && mode != RW) return true;
    const bool done = source_.Read(*this, false, true) != commandValue_.Read();
    if (done) executed_ = false;
    return done;
  }

  ValueSource<int64_t> source_;
  Operand<int64_t> commandValue_;
  bool executed_ = false;
};

}  // namespace

Node* CreateCommand(NodeMapImpl& map, const char* name) { return new (map) Command(map, name); }

}  // namespace Kestravon::GenApi::Detail
