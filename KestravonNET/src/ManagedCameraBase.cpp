#include <KestravonNET/ManagedCameraBase.h>

#include <Kestravon/GenApi/INodeMap.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/NodeMap.h>
#include <KestravonNET/KestravonException.h>
#include <KestravonNET/ManagedCamera.h>
#include <KestravonNET/ManagedImage.h>
#include <KestravonNET/ManagedLogger.h>
#include <KestravonNET/ManagedTransportLayerDevice.h>
#include <KestravonNET/ManagedTransportLayerStream.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

#include "EventAccess.h"

#include <algorithm>

namespace KestravonNET {

namespace {

const char* FullTypeName(const ManagedCameraBase& camera) {
  return dynamic_cast<const ManagedCamera*>(&camera) ? "KestravonNET.ManagedCamera" : "KestravonNET.ManagedCameraBase";
}

// An empty buffer, or one shorter than length, never reaches the native port.
void CheckPortBuffer(size_t size, uint64_t length) {
  if (size == 0) throw Runtime::IndexOutOfRangeException();
  if (length > size) throw Runtime::ArgumentException("The length is greater than the size of the buffer.", "length");
}

}  // namespace

ManagedCameraBase::ManagedCameraBase() = default;

ManagedCameraBase::~ManagedCameraBase() { ReleaseNodeMaps(); }

Kestravon::CameraBase& ManagedCameraBase::NativeCamera() const {
  if (!m_pNativeCameraBase) Detail::RequireLiveCamera(false, FullTypeName(*this));
  return *m_pNativeCameraBase;
}

std::shared_ptr<GenApi::INodeMap> ManagedCameraBase::InitBase() {
  Kestravon::CameraBase& camera = NativeCamera();
  Detail::NativeCall([&] { camera.Init(); });
  return GetNodeMap();
}

void ManagedCameraBase::DeInitBase() {
  Kestravon::CameraBase& camera = NativeCamera();
  Detail::NativeCall([&] { camera.DeInit(); });
  ReleaseDeviceNodeMaps();
  m_pNodeMap = nullptr;
}

std::shared_ptr<GenApi::INodeMap> ManagedCameraBase::GetNodeMap() {
  Kestravon::CameraBase& camera = NativeCamera();
  m_pNodeMap = std::make_shared<GenApi::NodeMap>();
  std::erase_if(deviceNodeMaps_, [](const std::weak_ptr<GenApi::NodeMap>& map) { return map.expired(); });
  deviceNodeMaps_.push_back(m_pNodeMap);
  Detail::NativeCall([&] { m_pNodeMap->Handle(&camera.GetNodeMap()); });
  return m_pNodeMap;
}

std::shared_ptr<GenApi::INodeMap> ManagedCameraBase::GetTLDeviceNodeMap() {
  if (!m_pGenTLNodeMap) throw KestravonException("Parameter m_pGenTLNodeMap is not initialized");
  return m_pGenTLNodeMap;
}

std::shared_ptr<GenApi::INodeMap> ManagedCameraBase::GetTLStreamNodeMap() {
  if (!m_pStreamNodeMap) throw KestravonException("Parameter m_pStreamNodeMap is not initialized");
  return m_pStreamNodeMap;
}

GenApi::AccessMode ManagedCameraBase::GetAccessMode() {
  Kestravon::CameraBase& camera = NativeCamera();
  return Detail::NativeCall([&] { return static_cast<GenApi::AccessMode>(camera.GetAccessMode()); });
}

std::string ManagedCameraBase::GetUniqueID() {
  Kestravon::CameraBase& camera = NativeCamera();
  return Detail::NativeCall([&] { return ToManaged(camera.GetUniqueID().c_str()); });
}

void ManagedCameraBase::ReadPort(uint64_t address, std::vector<uint8_t>& buffer, uint64_t length) {
  Kestravon::CameraBase& camera = NativeCamera();
  CheckPortBuffer(buffer.size(), length);
  Detail::NativeCall([&] { camera.ReadPort(address, buffer.data(), static_cast<size_t>(length)); });
}

void ManagedCameraBase::WritePort(uint64_t address, const std::vector<uint8_t>& buffer, uint64_t length) {
  Kestravon::CameraBase& camera = NativeCamera();
  CheckPortBuffer(buffer.size(), length);
  Detail::NativeCall([&] { camera.WritePort(address, buffer.data(), static_cast<size_t>(length)); });
}

void ManagedCameraBase::BeginAcquisition() {
  Kestravon::CameraBase& camera = NativeCamera();
  Detail::NativeCall([&] { camera.BeginAcquisition(); });
}

void ManagedCameraBase::EndAcquisition() {
  Kestravon::CameraBase& camera = NativeCamera();
  Detail::NativeCall([&] { camera.EndAcquisition(); });
}

std::shared_ptr<IManagedImage> ManagedCameraBase::GetNextImage(uint64_t timeout) {
  Kestravon::CameraBase& camera = NativeCamera();
  return std::make_shared<ManagedImage>(Detail::NativeCall([&] { return camera.GetNextImage(timeout, 0); }));
}

std::shared_ptr<IManagedImage> ManagedCameraBase::GetNextImage() {
  return GetNextImage(Kestravon::EVENT_TIMEOUT_INFINITE);
}

bool ManagedCameraBase::IsStreaming() {
  Kestravon::CameraBase& camera = NativeCamera();
  return Detail::NativeCall([&] { return camera.IsStreaming(); });
}

std::string ManagedCameraBase::GetGuiXml() {
  Kestravon::CameraBase& camera = NativeCamera();
  return Detail::NativeCall([&] { return ToManaged(camera.GetGuiXml().c_str()); });
}

bool ManagedCameraBase::IsInitialized() {
  Kestravon::CameraBase& camera = NativeCamera();
  return Detail::NativeCall([&] { return camera.IsInitialized(); });
}

bool ManagedCameraBase::IsValid() {
  Kestravon::CameraBase& camera = NativeCamera();
  return Detail::NativeCall([&] { return camera.IsValid(); });
}

void ManagedCameraBase::RegisterEvent(const std::shared_ptr<ManagedEvent>& event, const std::string& eventName) {
  Kestravon::CameraBase& camera = NativeCamera();
  Kestravon::Event& native = Detail::EventAccess::NativeEventOf(event);
  const Kestravon::GenICam::gcstring name(StringTools::MarshalString(eventName).c_str());
  Detail::NativeCall([&] { camera.RegisterEvent(native, name); });
}

void ManagedCameraBase::RegisterEvent(const std::shared_ptr<ManagedEvent>& event) {
  Kestravon::CameraBase& camera = NativeCamera();
  Kestravon::Event& native = Detail::EventAccess::NativeEventOf(event);
  Detail::NativeCall([&] { camera.RegisterEvent(native); });
}

void ManagedCameraBase::UnregisterEvent(const std::shared_ptr<ManagedEvent>& event) {
  Kestravon::CameraBase& camera = NativeCamera();
  if (Kestravon::Event* native = Detail::EventAccess::RegisteredEventOf(event))
    Detail::NativeCall([&] { camera.UnregisterEvent(*native); });
}

uint32_t ManagedCameraBase::DiscoverMaxPacketSize() {
  Kestravon::CameraBase& camera = NativeCamera();
  return Detail::NativeCall([&] { return camera.DiscoverMaxPacketSize(); });
}

std::shared_ptr<ManagedTransportLayerDevice> ManagedCameraBase::TLDevice() const { return m_genTLDeviceInfo; }

std::shared_ptr<ManagedTransportLayerStream> ManagedCameraBase::TLStream() const { return m_genTLDataStreamInfo; }

void ManagedCameraBase::Dispose() { Dispose(true); }

void ManagedCameraBase::Dispose(bool /*disposing*/) {}

void ManagedCameraBase::SetBaseCamera(Kestravon::CameraBase* camera) {
  m_pNativeCameraBase = camera;
  if (!camera) return;
  m_pGenTLNodeMap =
      WrapTransportLayerMap([](Kestravon::CameraBase & native) -> auto& { return native.GetTLDeviceNodeMap(); });
  m_genTLDeviceInfo = std::make_shared<ManagedTransportLayerDevice>(m_pGenTLNodeMap);
  m_pStreamNodeMap =
      WrapTransportLayerMap([](Kestravon::CameraBase & native) -> auto& { return native.GetTLStreamNodeMap(); });
  m_genTLDataStreamInfo = std::make_shared<ManagedTransportLayerStream>(m_pStreamNodeMap);
}

std::shared_ptr<GenApi::NodeMap> ManagedCameraBase::WrapTransportLayerMap(
    const std::function<Kestravon::GenApi::INodeMap&(Kestravon::CameraBase&)>& get) {
  auto map = std::make_shared<GenApi::NodeMap>();
  Kestravon::GenApi::INodeMap* native = nullptr;
  try {
    native = &get(*m_pNativeCameraBase);
  } catch (const Kestravon::Exception& e) {
    const KestravonException error(e);
    ManagedLogger::Instance().log(ManagedLoggingLevel::LOG_LEVEL_ERROR, ManagedLogType::KESTRAVONNET, error.Message());
    return nullptr;
  }
  // An error of the table fill ends the attachment.
  map->Handle(native);
  return map;
}

void ManagedCameraBase::ReleaseDeviceNodeMaps() {
  for (const std::weak_ptr<GenApi::NodeMap>& weak : deviceNodeMaps_)
    if (const std::shared_ptr<GenApi::NodeMap> map = weak.lock()) map->Dispose();
  deviceNodeMaps_.clear();
}

void ManagedCameraBase::ReleaseNodeMaps() {
  ReleaseDeviceNodeMaps();
  if (m_pGenTLNodeMap) m_pGenTLNodeMap->Dispose();
  if (m_pStreamNodeMap) m_pStreamNodeMap->Dispose();
}

}  // namespace KestravonNET
