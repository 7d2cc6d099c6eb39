#pragma once
// A category node: the features it groups, as the map's cached wrappers.

#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>
#include <string>
#include <vector>

namespace Kestravon::GenApi {
struct ICategory;
}

namespace KestravonNET::GenApi {

class KESTRAVONNET_API Category : public Node, public virtual ICategory {
 public:
  // InvalidCastException "The given handle is not a valid ICategory object".
  Category(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  explicit Category(const std::shared_ptr<INode>& node);

  std::vector<std::shared_ptr<IValue>> Features() const override;
  std::string ToString() const override;
  void FromString(const std::string& text) override;

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  ::Kestravon::GenApi::ICategory* categoryHandle = nullptr;
};

}  // namespace KestravonNET::GenApi
