/*
 * Implements the floating-point wrapper once as a template over its base class, for plain nodes
 * and for register nodes. Accessors check the status and then call the native IFloat inside
 * NodeCall. Value follows the node's verify flags, while the text forms use fixed ones.
 */
#include <Kestravon/GenApi/IFloat.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Float.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

namespace KestravonNET::GenApi::Helper {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

template <class Base>
FloatNode<Base>::FloatNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Base(std::move(map), handle), floatHandle(dynamic_cast<native::IFloat*>(handle)) {
  if (floatHandle == nullptr) throw Runtime::InvalidCastException("The given handle is not a valid IFloat object");
}

// Delegates to the handle constructor, so the cast check has passed before the flags are copied.
template <class Base>
FloatNode<Base>::FloatNode(const std::shared_ptr<INode>& node)
    : FloatNode(Node::SourceMap(node), Node::SourceHandle(node)) {
  this->CopyVerifyFlags(node);
}

template <class Base>
double FloatNode<Base>::Max() const {
  // The base depends on the template parameter, so its members are found only through this->; a
  // bare CheckStatus() would not compile.
  this->CheckStatus();
  return NodeCall([&] { return floatHandle->GetMax(); });
}

template <class Base>
double FloatNode<Base>::Min() const {
  this->CheckStatus();
  return NodeCall([&] { return floatHandle->GetMin(); });
}

template <class Base>
Representation FloatNode<Base>::Representation() const {
  this->CheckStatus();
  return NodeCall([&] { return ToRepresentation(floatHandle->GetRepresentation()); });
}

template <class Base>
double FloatNode<Base>::Value() const {
  this->CheckStatus();
  // Fetched outside the guarded call, which then covers only the native read.
  const bool verify = this->VerifyRead();
  return NodeCall([&] { return floatHandle->GetValue(verify, false); });
}

template <class Base>
void FloatNode<Base>::Value(double value) {
  this->CheckStatus();
  const bool verify = this->VerifyWrite();
  NodeCall([&] { floatHandle->SetValue(value, verify); });
}

template <class Base>
std::string FloatNode<Base>::Unit() const {
  this->CheckStatus();
  return NodeCall([&] { return ToManaged(floatHandle->GetUnit()); });
}

template <class Base>
std::string FloatNode<Base>::ToString() const {
  this->CheckStatus();
  // Reads without verification even when the read flag is set, so it can differ from Value in what
  // the native side checks.
  return NodeCall([&] { return ToManaged(floatHandle->ToString(false, false)); });
}

template <class Base>
void FloatNode<Base>::FromString(const std::string& text) {
  this->CheckStatus();
  const auto nativeText = ToNative(text);
  NodeCall([&] { floatHandle->FromString(nativeText, true); });
}

template <class Base>
void FloatNode<Base>::Dispose(bool disposing) {
  floatHandle = nullptr;
  this->Disposed(true);
  // Continues with the chosen base, so the register form passes through Register's Dispose as
  // well.
  Base::Dispose(disposing);
}

// The member bodies exist only in this source, so these two lines provide them to the rest of the
// program. Using the template with another base needs a further instantiation here, or linking
// fails.
template class FloatNode<Node>;
template class FloatNode<Register>;

}  // namespace KestravonNET::GenApi::Helper
