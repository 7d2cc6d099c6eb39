#include <Kestravon/GenApi/IRegister.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Register.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

#include <algorithm>

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

Register::Register(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Node(std::move(map), handle), registerHandle(dynamic_cast<native::IRegister*>(handle)) {
  if (registerHandle == nullptr)
    throw Runtime::InvalidCastException("The given handle is not a valid IRegistry object");
}

Register::Register(const std::shared_ptr<INode>& node) : Register(SourceMap(node), SourceHandle(node)) {
  CopyVerifyFlags(node);
}

int64_t Register::Length() const {
  CheckStatus();
  return NodeCall([&] { return registerHandle->GetLength(); });
}

int64_t Register::Address() const {
  CheckStatus();
  return NodeCall([&] { return registerHandle->GetAddress(); });
}

void Register::Read(std::vector<uint8_t>& buffer) {
  CheckStatus();
  // The length is a 32-bit count on this path; a negative one gives nothing.
  const int32_t count = std::max<int32_t>(0, static_cast<int32_t>(Length()));
  buffer = std::vector<uint8_t>(static_cast<size_t>(count));
  // Length() is asked again and capped, so a register that grew since the allocation cannot
  // overrun the buffer: with 16 and then 32, 16 bytes are read. With 16 and then 8, 8 are read and
  // the other 8 stay zero.
  const int64_t length = std::min<int64_t>(Length(), count);
  if (length <= 0) return;
  NodeCall([&] { registerHandle->Get(buffer.data(), length, false, false); });
}

void Register::Read(void* buffer, int64_t length) {
  CheckStatus();
  NodeCall([&] { registerHandle->Get(static_cast<uint8_t*>(buffer), length, false, false); });
}

void Register::Write(const std::vector<uint8_t>& buffer) {
  CheckStatus();
  if (buffer.empty()) return;
  const int64_t length = Length();
  // A shorter buffer is accepted: for a length of 8, a 4-byte vector goes to Set with size 4,
  // while 9 bytes throw.
  if (static_cast<int64_t>(buffer.size()) > length) {
    throw Runtime::ArgumentException("Array size must be smaller or equal to " + std::to_string(length), "buffer");
  }
  NodeCall([&] { registerHandle->Set(buffer.data(), static_cast<int64_t>(buffer.size()), true); });
}

void Register::Write(const void* buffer, int64_t length) {
  CheckStatus();
  NodeCall([&] { registerHandle->Set(static_cast<const uint8_t*>(buffer), length, true); });
}

std::string Register::ToString() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(registerHandle->ToString(false, false)); });
}

void Register::FromString(const std::string& text) {
  CheckStatus();
  // Converted outside NodeCall, so a failure of the conversion itself is not rewrapped as a native
  // error.
  const auto nativeText = ToNative(text);
  NodeCall([&] { registerHandle->FromString(nativeText, true); });
}

void Register::Dispose(bool disposing) {
  registerHandle = nullptr;
  Disposed(true);
  Node::Dispose(disposing);
}

}  // namespace KestravonNET::GenApi
