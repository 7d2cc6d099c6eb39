#include <Kestravon/GenApi/ChunkPort.h>
#include <KestravonNET/Base/Exceptions.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/ChunkPort.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "Helper/AttachedPort.h"

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

namespace {

native::CChunkPort* RequireChunkPort(NativeHandle handle) {
  auto* port = dynamic_cast<native::CChunkPort*>(handle);
  if (port == nullptr) throw Runtime::InvalidCastException("The given handle is not a valid ChunkPort object");
  return port;
}

}  // namespace

ChunkPort::ChunkPort() : ChunkPort(std::make_unique<native::CChunkPort>()) {}

ChunkPort::ChunkPort(std::unique_ptr<native::CChunkPort> owned)
    : Port(static_cast<native::IPort*>(owned.get())),
      chunkPortHandle(owned.get()),
      managed(true),
      owned_(std::move(owned)) {}

ChunkPort::ChunkPort(const std::shared_ptr<IPort>& port) : ChunkPort() { AttachPort(port); }

ChunkPort::ChunkPort(NativeHandle handle) : Port(handle), chunkPortHandle(RequireChunkPort(handle)) {}

ChunkPort::~ChunkPort() = default;

std::shared_ptr<ChunkPort> ChunkPort::FromHandle(NativeHandle handle) {
  return std::shared_ptr<ChunkPort>(new ChunkPort(handle));
}

void ChunkPort::CheckStatus() const {
  if (chunkPortHandle == nullptr) throw Base::RuntimeException("Native chunk port not available");
  if (portAttached_ && Helper::AttachedPortDisposed(attachedPort))
    throw Runtime::InvalidOperationException("Attached node has been disposed");
}

bool ChunkPort::AttachPort(const std::shared_ptr<IPort>& port) {
  if (chunkPortHandle == nullptr) throw Base::RuntimeException("Native chunk port not available");
  native::IPort* nativePort = Helper::NativePortOf(port);
  const bool attached = NodeCall([&] { return chunkPortHandle->AttachPort(nativePort); });
  attachedPort = port;
  portAttached_ = true;
  return attached;
}

void ChunkPort::DetachPort() {
  if (chunkPortHandle == nullptr) throw Base::RuntimeException("Native chunk port not available");
  NodeCall([&] { chunkPortHandle->DetachPort(); });
  attachedPort.reset();
  portAttached_ = false;
}

void ChunkPort::AttachChunk(void* baseAddress, int64_t offset, int64_t length) {
  CheckStatus();
  NodeCall([&] { chunkPortHandle->AttachChunk(static_cast<uint8_t*>(baseAddress), offset, length, false); });
}

void ChunkPort::DetachChunk() {
  CheckStatus();
  NodeCall([&] { chunkPortHandle->DetachChunk(); });
}

void ChunkPort::UpdateChunk(void* baseAddress) {
  CheckStatus();
  NodeCall([&] { chunkPortHandle->UpdateBuffer(static_cast<uint8_t*>(baseAddress)); });
}

bool ChunkPort::CheckChunkID(const std::vector<uint8_t>& chunkID) {
  CheckStatus();
  Helper::RequireBytes(chunkID, "chunkID");
  return NodeCall(
      [&] { return chunkPortHandle->CheckChunkID(chunkID.data(), Helper::ArrayLength(chunkID, "chunkID")); });
}

int32_t ChunkPort::ChunkIDLength() {
  CheckStatus();
  return NodeCall([&] { return chunkPortHandle->GetChunkIDLength(); });
}

void ChunkPort::Invalidate() {
  CheckStatus();
  NodeCall([&] { chunkPortHandle->InvalidateNode(); });
}

void ChunkPort::Read(void* buffer, int64_t address, int64_t length) {
  CheckStatus();
  NodeCall([&] { chunkPortHandle->Read(buffer, address, length); });
}

void ChunkPort::Write(const void* buffer, int64_t address, int64_t length) {
  CheckStatus();
  NodeCall([&] { chunkPortHandle->Write(buffer, address, length); });
}

void ChunkPort::Read(int64_t address, std::vector<uint8_t>& buffer) {
  Helper::RequireBytes(buffer, "buffer");
  Read(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

void ChunkPort::Write(int64_t address, const std::vector<uint8_t>& buffer) {
  Helper::RequireBytes(buffer, "buffer");
  Write(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

void ChunkPort::Dispose() {
  // A wrapped native port belongs to someone else.
  if (managed) owned_.reset();
  chunkPortHandle = nullptr;
  Port::Dispose();
}

}  // namespace KestravonNET::GenApi
