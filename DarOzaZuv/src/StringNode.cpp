/*
 * Adds a string value to a node class by reaching the IString interface of its native handle; the
 * base class is a template parameter. Text is converted between the two string types on each get
 * and set, and the node's verify flag goes along with the native call. Disposal clears the
 * interface pointer first, then continues in the base class.
 */
#include <Kestravon/GenApi/IString.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/StringNode.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

namespace KestravonNET::GenApi::Helper {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

template <class Base>
StringValueNode<Base>::StringValueNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Base(std::move(map), handle), stringHandle(dynamic_cast<native::IString*>(handle)) {
  if (stringHandle == nullptr) throw Runtime::InvalidCastException("The given handle is not a valid IString object");
}

template <class Base>
StringValueNode<Base>::StringValueNode(const std::shared_ptr<INode>& node)
    : StringValueNode(Node::SourceMap(node), Node::SourceHandle(node)) {
  this->CopyVerifyFlags(node);
}

template <class Base>
std::string StringValueNode<Base>::Value() const {
  this->CheckStatus();
  const bool verify = this->VerifyRead();
  return NodeCall([&] { return ToManaged(stringHandle->GetValue(verify, false)); });
}

template <class Base>
void StringValueNode<Base>::Value(const std::string& value) {
  this->CheckStatus();
  const bool verify = this->VerifyWrite();
  const auto nativeText = ToNative(value);
  NodeCall([&] { stringHandle->SetValue(nativeText, verify); });
}

template <class Base>
void StringValueNode<Base>::Dispose(bool disposing) {
  stringHandle = nullptr;
  this->Disposed(true);
  Base::Dispose(disposing);
}

// The members are defined in this source file, so other files can link only against the bases
// instantiated here; a new base needs its own line.
template class StringValueNode<Node>;
template class StringValueNode<Register>;

}  // namespace KestravonNET::GenApi::Helper
