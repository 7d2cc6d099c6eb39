/*
 * Reads and writes a native enumeration node by name or by number, and lists its entries. Value is
 * the centre: reading it returns both forms, writing it accepts either or both, and ToString and
 * FromString go through it. Entry lookups work on wrappers that MakeEntries builds from the native
 * list.
 */
#include <Kestravon/GenApi/IEnumEntry.h>
#include <Kestravon/GenApi/IEnumeration.h>
#include <Kestravon/GenApi/INode.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Enumeration.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

Enumeration::Enumeration(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Node(std::move(map), handle), enumHandle(dynamic_cast<native::IEnumeration*>(handle)) {
  if (enumHandle == nullptr) throw Runtime::InvalidCastException("The given handle is not a valid IEnumeration object");
}

Enumeration::Enumeration(const std::shared_ptr<INode>& node) : Enumeration(SourceMap(node), SourceHandle(node)) {
  CopyVerifyFlags(node);
}

EnumValue Enumeration::Value() const {
  CheckStatus();
  const std::string name = NodeCall([&] { return ToManaged(enumHandle->ToString(false, false)); });
  // The name above was read without verification; only the number follows the node's read flag.
  // The two are separate native reads, and a failure of either one fails the whole call.
  const bool verify = VerifyRead();
  const int64_t number = NodeCall([&] { return enumHandle->GetIntValue(verify, false); });
  return EnumValue(name, number);
}

void Enumeration::Value(const EnumValue& value) {
  CheckStatus();
  std::optional<std::string> name;
  std::optional<int64_t> number;
  // EnumValue offers no test for a missing form here, so the exception serves as the answer and
  // leaves the optional empty.
  try {
    name = value.String();
  } catch (const Runtime::InvalidOperationException&) {
  }
  try {
    number = value.Int();
  } catch (const Runtime::InvalidOperationException&) {
  }
  if (name && number) {
    // A name no entry carries cannot agree with any number.
    const auto nativeName = ToNative(*name);
    // With name "On" and number 3, where the native entry "On" has value 1, this is false and the
    // call fails before anything is written.
    const bool consistent = NodeCall([&] {
      native::IEnumEntry* entry = enumHandle->GetEntryByName(nativeName);
      return entry != nullptr && entry->GetValue() == *number;
    });
    if (!consistent) throw Runtime::ArgumentException("Enum value entries are not consistent!");
  }
  // The number takes precedence when both forms are present, since the check above has shown that
  // they mean the same entry. It is written with the node's write flag, whereas a name on its own
  // is written with verification on.
  if (number) {
    const bool verify = VerifyWrite();
    NodeCall([&] { enumHandle->SetIntValue(*number, verify); });
    return;
  }
  // Without either form this reports the missing name
  // (InvalidOperationException) before anything is written.
  const auto nativeName = ToNative(value.String());
  NodeCall([&] { enumHandle->FromString(nativeName, true); });
}

// Builds new wrappers on every call, so two calls return different objects for the same native
// entry. Callers check the status first, as this method does not.
std::vector<std::shared_ptr<EnumEntry>> Enumeration::MakeEntries() const {
  native::NodeList_t list;
  NodeCall([&] { enumHandle->GetEntries(list); });
  const std::shared_ptr<GenApi::NodeMap> map = NodeMap();
  std::vector<std::shared_ptr<EnumEntry>> entries;
  entries.reserve(list.size());
  for (native::INode* entry : list) entries.push_back(std::make_shared<EnumEntry>(map, entry));
  return entries;
}

std::optional<std::vector<std::shared_ptr<EnumEntry>>> Enumeration::Entries() const {
  CheckStatus();
  std::vector<std::shared_ptr<EnumEntry>> entries = MakeEntries();
  // An enumeration without entries is reported as no value, not as an empty vector.
  if (entries.empty()) return std::nullopt;
  return entries;
}

std::optional<std::vector<std::string>> Enumeration::Symbolics() const {
  CheckStatus();
  std::vector<std::string> symbolics = NodeCall([&] {
    native::StringList_t list;
    enumHandle->GetSymbolics(list);
    std::vector<std::string> texts;
    texts.reserve(list.size());
    for (const auto& symbolic : list) texts.push_back(ToManaged(symbolic));
    return texts;
  });
  if (symbolics.empty()) return std::nullopt;
  return symbolics;
}

std::shared_ptr<IEnumEntry> Enumeration::GetEntryByName(const std::string& name) const {
  CheckStatus();
  for (const std::shared_ptr<EnumEntry>& entry : MakeEntries()) {
    // The comparison is exact, including case. Every entry is wrapped before the search starts,
    // and each step of the loop makes a native call for the name.
    if (entry->Symbolic() == name) return entry;
  }
  return nullptr;
}

// Goes through Value, so the number is read too, and a failure there also fails the text form.
std::string Enumeration::ToString() const { return Value().String(); }

// Sets the name form only, so a text such as "5" is passed to the native side as text and not as a
// number.
void Enumeration::FromString(const std::string& text) { Value(EnumValue(text)); }

void Enumeration::Dispose(bool disposing) {
  enumHandle = nullptr;
  Disposed(true);
  Node::Dispose(disposing);
}

}  // namespace KestravonNET::GenApi
