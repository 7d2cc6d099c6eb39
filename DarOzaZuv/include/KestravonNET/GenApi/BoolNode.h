#pragma once
// A boolean node. Its reads always pass verify false and its writes verify
// true, whatever the wrapper's verify flags say.

#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>
#include <string>

namespace Kestravon::GenApi {
struct IBoolean;
}

namespace KestravonNET::GenApi {

class KESTRAVONNET_API BoolNode : public Node, public virtual IBool {
 public:
  // InvalidCastException "The given handle is not a valid IBoolean object".
  BoolNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  explicit BoolNode(const std::shared_ptr<INode>& node);

  bool Value() const override;
  void Value(bool value) override;
  // "True" or "False".
  std::string ToString() const override;
  // A boolean text (any letter case, white space around); anything else is a
  // FormatException and writes nothing.
  void FromString(const std::string& text) override;
  operator bool() const { return Value(); }  // NOLINT
  BoolNode& operator=(bool value) {
    Value(value);
    return *this;
  }

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  ::Kestravon::GenApi::IBoolean* booleanHandle = nullptr;
};

}  // namespace KestravonNET::GenApi
