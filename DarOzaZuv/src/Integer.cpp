#include <Kestravon/GenApi/IInteger.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Integer.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/Parse.h>
#include <KestravonNET/StringTools.h>

namespace KestravonNET::GenApi::Helper {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

template <class Base>
IntegerNode<Base>::IntegerNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Base(std::move(map), handle), integerNodeHandle(dynamic_cast<native::IInteger*>(handle)) {
  if (integerNodeHandle == nullptr)
    throw Runtime::InvalidCastException("The given handle is not a valid IInteger object");
  // Read natively: a map loaded after its disposal builds its wrappers too.
  asBoolean = ToRepresentation(integerNodeHandle->GetRepresentation()) == GenApi::Representation::Boolean;
}

template <class Base>
IntegerNode<Base>::IntegerNode(const std::shared_ptr<INode>& node)
    : IntegerNode(Node::SourceMap(node), Node::SourceHandle(node)) {
  this->CopyVerifyFlags(node);
}

template <class Base>
int64_t IntegerNode<Base>::Increment() const {
  this->CheckStatus();
  return integerNodeHandle->GetInc();
}

template <class Base>
int64_t IntegerNode<Base>::Max() const {
  this->CheckStatus();
  return integerNodeHandle->GetMax();
}

template <class Base>
int64_t IntegerNode<Base>::Min() const {
  this->CheckStatus();
  return integerNodeHandle->GetMin();
}

template <class Base>
Representation IntegerNode<Base>::Representation() const {
  this->CheckStatus();
  return ToRepresentation(integerNodeHandle->GetRepresentation());
}

template <class Base>
int64_t IntegerNode<Base>::Value() const {
  this->CheckStatus();
  const bool verify = this->VerifyRead();
  return NodeCall([&] { return integerNodeHandle->GetValue(verify, false); });
}

template <class Base>
void IntegerNode<Base>::Value(int64_t value) {
  this->CheckStatus();
  const bool verify = this->VerifyWrite();
  NodeCall([&] { integerNodeHandle->SetValue(value, verify); });
}

template <class Base>
std::string IntegerNode<Base>::ToString() const {
  this->CheckStatus();
  // A nonzero value counts as true, so 5 gives the same text as 1.
  if (asBoolean) return Runtime::ToString(Value() != 0);
  return NodeCall([&] { return ToManaged(integerNodeHandle->ToString(false, false)); });
}

template <class Base>
void IntegerNode<Base>::FromString(const std::string& text) {
  this->CheckStatus();
  if (asBoolean) {
    // Stores only 1 or 0, and through Value, so VerifyWrite applies; the plain path below passes
    // true whatever that flag says.
    Value(Runtime::ParseBoolean(text) ? 1 : 0);
    return;
  }
  const auto nativeText = ToNative(text);
  NodeCall([&] { integerNodeHandle->FromString(nativeText, true); });
}

template <class Base>
void IntegerNode<Base>::Dispose(bool disposing) {
  integerNodeHandle = nullptr;
  this->Disposed(true);
  Base::Dispose(disposing);
}

// The member definitions are visible only in this source, so other sources link against these two
// instantiations; another base needs its own line.
template class IntegerNode<Node>;
template class IntegerNode<Register>;

}  // namespace KestravonNET::GenApi::Helper
