/*
 * Reads and writes a native boolean node through an IBoolean pointer that the constructor takes
 * from the handle by dynamic_cast. Value calls CheckStatus and then runs the native call inside
 * NodeCall, and both text forms go through Value. Dispose clears the pointer before the base class
 * does its part.
 */
#include <Kestravon/GenApi/IBoolean.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/BoolNode.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/Parse.h>

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

BoolNode::BoolNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Node(std::move(map), handle), booleanHandle(dynamic_cast<native::IBoolean*>(handle)) {
  if (booleanHandle == nullptr) throw Runtime::InvalidCastException("The given handle is not a valid IBoolean object");
}

BoolNode::BoolNode(const std::shared_ptr<INode>& node) : BoolNode(SourceMap(node), SourceHandle(node)) {
  CopyVerifyFlags(node);
}

bool BoolNode::Value() const {
  CheckStatus();
  // Verify is false here and true in the setter, so the flags copied from a source node have no
  // effect on either.
  return NodeCall([&] { return booleanHandle->GetValue(false, false); });
}

void BoolNode::Value(bool value) {
  CheckStatus();
  NodeCall([&] { booleanHandle->SetValue(value, true); });
}

std::string BoolNode::ToString() const { return Runtime::ToString(Value()); }

void BoolNode::FromString(const std::string& text) {
  // Checked ahead of the parse, so a status failure is reported before a malformed text.
  CheckStatus();
  Value(Runtime::ParseBoolean(text));
}

void BoolNode::Dispose(bool disposing) {
  booleanHandle = nullptr;
  Disposed(true);
  Node::Dispose(disposing);
}

}  // namespace KestravonNET::GenApi
