#pragma once
// Integer nodes, plain (Integer) and as a register (IntReg). An integer whose
// representation is Boolean converts to and from text as a boolean ("True",
// "False"); its value, minimum, maximum and increment stay numeric.

#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/Register.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Kestravon::GenApi {
struct IInteger;
}

namespace KestravonNET::GenApi {

namespace Helper {

// What Integer and IntReg share; Base is Node or Register.
template <class Base>
class KESTRAVONNET_API IntegerNode : public Base, public virtual IInteger {
 public:
  // InvalidCastException "The given handle is not a valid IInteger object"
  // for a node that is no integer (a register form checks the register first).
  IntegerNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  // A new wrapper over the node of another wrapper, with its verify flags.
  explicit IntegerNode(const std::shared_ptr<INode>& node);

  // Min, Max, Increment and Representation are not guarded: a native failure
  // passes through untranslated.
  int64_t Increment() const override;
  int64_t Max() const override;
  int64_t Min() const override;
  GenApi::Representation Representation() const override;
  // Reads pass VerifyRead, writes VerifyWrite; the cache is never bypassed.
  int64_t Value() const override;
  void Value(int64_t value) override;
  std::string ToString() const override;
  void FromString(const std::string& text) override;
  operator int64_t() const { return Value(); }  // NOLINT

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  ::Kestravon::GenApi::IInteger* integerNodeHandle = nullptr;
  bool asBoolean = false;
};

extern template class IntegerNode<Node>;
extern template class IntegerNode<Register>;

}  // namespace Helper

class KESTRAVONNET_API Integer : public Helper::IntegerNode<Node> {
 public:
  using IntegerNode::IntegerNode;
  Integer& operator=(int64_t value) {
    Value(value);
    return *this;
  }
};

class KESTRAVONNET_API IntReg : public Helper::IntegerNode<Register> {
 public:
  using IntegerNode::IntegerNode;
  IntReg& operator=(int64_t value) {
    Value(value);
    return *this;
  }
};

}  // namespace KestravonNET::GenApi
