/*
 * Runs a native command node and presents its state as boolean text. Execute and the text forms
 * check the status first and make their native calls inside NodeCall. The native text is a number,
 * so ToString and FromString translate between that number and a boolean.
 */
#include <Kestravon/GenApi/ICommand.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Command.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/Parse.h>
#include <KestravonNET/StringTools.h>

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

Command::Command(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Node(std::move(map), handle), commandHandle(dynamic_cast<native::ICommand*>(handle)) {
  if (commandHandle == nullptr) throw Runtime::InvalidCastException("The given handle is not a valid ICommand object");
}

Command::Command(const std::shared_ptr<INode>& node) : Command(SourceMap(node), SourceHandle(node)) {
  CopyVerifyFlags(node);
}

void Command::Execute() {
  CheckStatus();
  NodeCall([&] { commandHandle->Execute(true); });
}

std::string Command::ToString() const {
  CheckStatus();
  const std::string text = NodeCall([&] { return ToManaged(commandHandle->ToString(false, false)); });
  // Parsed outside the guard: a text that is no number is a FormatException.
  return Runtime::ToString(Runtime::ParseInt32(text) != 0);
}

void Command::FromString(const std::string& text) {
  CheckStatus();
  // Parsed before the native call, so a text that is no boolean fails with nothing written.
  const char* nativeText = Runtime::ParseBoolean(text) ? "1" : "0";
  NodeCall([&] { commandHandle->FromString(nativeText, true); });
}

void Command::Dispose(bool disposing) {
  commandHandle = nullptr;
  Disposed(true);
  Node::Dispose(disposing);
}

}  // namespace KestravonNET::GenApi
