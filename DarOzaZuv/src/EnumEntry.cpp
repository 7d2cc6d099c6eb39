#include <Kestravon/GenApi/IEnumEntry.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/EnumEntry.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

EnumEntry::EnumEntry(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Node(std::move(map), handle), enumEntryHandle(dynamic_cast<native::IEnumEntry*>(handle)) {
  if (enumEntryHandle == nullptr)
    throw Runtime::InvalidCastException("The given handle is not a valid IEnumEntry object");
}

EnumEntry::EnumEntry(const std::shared_ptr<INode>& node) : EnumEntry(SourceMap(node), SourceHandle(node)) {
  CopyVerifyFlags(node);
}

std::string EnumEntry::Symbolic() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(enumEntryHandle->GetSymbolic()); });
}

int64_t EnumEntry::Value() const {
  CheckStatus();
  return NodeCall([&] { return enumEntryHandle->GetValue(); });
}

std::string EnumEntry::ToString() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(enumEntryHandle->ToString(false, false)); });
}

void EnumEntry::FromString(const std::string& text) {
  CheckStatus();
  // Converted ahead of the guarded call, which then covers the native write alone; that write asks
  // for verification, while ToString reads without it.
  const auto nativeText = ToNative(text);
  NodeCall([&] { enumEntryHandle->FromString(nativeText, true); });
}

void EnumEntry::Dispose(bool disposing) {
  enumEntryHandle = nullptr;
  Disposed(true);
  Node::Dispose(disposing);
}

}  // namespace KestravonNET::GenApi
