#pragma once
// Text nodes, plain (StringNode) and as a register (StringReg). ToString and
// FromString read and write the value itself.

#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/Register.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>
#include <string>

namespace Kestravon::GenApi {
struct IString;
}

namespace KestravonNET::GenApi {

namespace Helper {

template <class Base>
class KESTRAVONNET_API StringValueNode : public Base, public virtual IString {
 public:
  // InvalidCastException "The given handle is not a valid IString object".
  StringValueNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  explicit StringValueNode(const std::shared_ptr<INode>& node);

  std::string Value() const override;
  void Value(const std::string& value) override;
  std::string ToString() const override { return Value(); }
  void FromString(const std::string& text) override { Value(text); }
  explicit operator std::string() const { return Value(); }

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  ::Kestravon::GenApi::IString* stringHandle = nullptr;
};

extern template class StringValueNode<Node>;
extern template class StringValueNode<Register>;

}  // namespace Helper

class KESTRAVONNET_API StringNode : public Helper::StringValueNode<Node> {
 public:
  using StringValueNode::StringValueNode;
  StringNode& operator=(const std::string& value) {
    Value(value);
    return *this;
  }
};

class KESTRAVONNET_API StringReg : public Helper::StringValueNode<Register> {
 public:
  using StringValueNode::StringValueNode;
  StringReg& operator=(const std::string& value) {
    Value(value);
    return *this;
  }
};

}  // namespace KestravonNET::GenApi
