#pragma once
// Floating-point nodes, plain (Float) and as a register (FloatReg).

#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/Register.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>
#include <string>

namespace Kestravon::GenApi {
struct IFloat;
}

namespace KestravonNET::GenApi {

namespace Helper {

template <class Base>
class KESTRAVONNET_API FloatNode : public Base, public virtual IFloat {
 public:
  // InvalidCastException "The given handle is not a valid IFloat object".
  FloatNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  explicit FloatNode(const std::shared_ptr<INode>& node);

  double Max() const override;
  double Min() const override;
  GenApi::Representation Representation() const override;
  double Value() const override;
  void Value(double value) override;
  std::string Unit() const override;
  std::string ToString() const override;
  void FromString(const std::string& text) override;
  operator double() const { return Value(); }  // NOLINT

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  ::Kestravon::GenApi::IFloat* floatHandle = nullptr;
};

// The member bodies are not in this header, so another base class would need its own instantiation
// beside these two.
extern template class FloatNode<Node>;
extern template class FloatNode<Register>;

}  // namespace Helper

class KESTRAVONNET_API Float : public Helper::FloatNode<Node> {
 public:
  using FloatNode::FloatNode;
  // Assigns to the node's value, not to the wrapper. Node deletes copy assignment, so a = b
  // between two Float objects does not compile; a = b.Value() copies the number.
  Float& operator=(double value) {
    Value(value);
    return *this;
  }
};

class KESTRAVONNET_API FloatReg : public Helper::FloatNode<Register> {
 public:
  using FloatNode::FloatNode;
  FloatReg& operator=(double value) {
    Value(value);
    return *this;
  }
};

}  // namespace KestravonNET::GenApi
