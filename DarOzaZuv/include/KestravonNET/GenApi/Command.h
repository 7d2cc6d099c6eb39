#pragma once
// A command node. Its text form is a boolean: ToString reads the native text
// as a 32-bit decimal number (True when not zero), FromString passes "1" or
// "0" to the native node.

#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>
#include <string>

namespace Kestravon::GenApi {
struct ICommand;
}

namespace KestravonNET::GenApi {

class KESTRAVONNET_API Command : public Node, public virtual ICommand {
 public:
  // InvalidCastException "The given handle is not a valid ICommand object".
  Command(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  explicit Command(const std::shared_ptr<INode>& node);

  // Always with verify true.
  void Execute() override;
  std::string ToString() const override;
  void FromString(const std::string& text) override;

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  ::Kestravon::GenApi::ICommand* commandHandle = nullptr;
};

}  // namespace KestravonNET::GenApi
