#pragma once
// An enumeration node, read as both its entry's name and number, written by
// either. A value that carries both forms is checked first: they must name
// the same entry.

#include <KestravonNET/GenApi/EnumEntry.h>
#include <KestravonNET/GenApi/EnumValue.h>
#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestravon::GenApi {
struct IEnumeration;
}

namespace KestravonNET::GenApi {

class KESTRAVONNET_API Enumeration : public Node, public virtual IEnum {
 public:
  // InvalidCastException "The given handle is not a valid IEnumeration object".
  Enumeration(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  explicit Enumeration(const std::shared_ptr<INode>& node);

  // New entry wrappers on every call (not the map's cached ones); nullopt
  // when there are no entries.
  std::optional<std::vector<std::shared_ptr<EnumEntry>>> Entries() const override;
  std::optional<std::vector<std::string>> Symbolics() const override;
  // Both forms: the current entry's name and the integer value.
  EnumValue Value() const override;
  // With both forms, a name that no entry carries or an entry whose number
  // differs fails with ArgumentException "Enum value entries are not
  // consistent!"; with neither form, InvalidOperationException. Nothing is
  // written then. The number is written with VerifyWrite, a name alone
  // through the text form with verify true.
  void Value(const EnumValue& value) override;
  // Exact, case-sensitive match of the symbolic; null when none matches.
  std::shared_ptr<IEnumEntry> GetEntryByName(const std::string& name) const override;
  std::string ToString() const override;
  void FromString(const std::string& text) override;
  explicit operator std::string() const { return Value().String(); }
  explicit operator int64_t() const { return Value().Int(); }
  Enumeration& operator=(int64_t value) {
    Value(EnumValue(value));
    return *this;
  }
  Enumeration& operator=(const std::string& name) {
    Value(EnumValue(name));
    return *this;
  }

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  std::vector<std::shared_ptr<EnumEntry>> MakeEntries() const;

  ::Kestravon::GenApi::IEnumeration* enumHandle = nullptr;
};

}  // namespace KestravonNET::GenApi
