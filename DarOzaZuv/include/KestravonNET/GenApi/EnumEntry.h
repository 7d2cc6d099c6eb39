#pragma once
// One entry of an enumeration node.

#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Kestravon::GenApi {
struct IEnumEntry;
}

namespace KestravonNET::GenApi {

class KESTRAVONNET_API EnumEntry : public Node, public virtual IEnumEntry {
 public:
  // InvalidCastException "The given handle is not a valid IEnumEntry object".
  EnumEntry(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  explicit EnumEntry(const std::shared_ptr<INode>& node);

  std::string Symbolic() const override;
  int64_t Value() const override;
  std::string ToString() const override;
  void FromString(const std::string& text) override;
  // Both conversions are explicit, unlike those of EnumValue, so an entry does not silently turn
  // into text or a number.
  explicit operator std::string() const { return Symbolic(); }
  explicit operator int64_t() const { return Value(); }

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  ::Kestravon::GenApi::IEnumEntry* enumEntryHandle = nullptr;
};

}  // namespace KestravonNET::GenApi
