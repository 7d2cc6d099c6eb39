/*
 * Wraps a native interface handle and gives access to its cameras, its transport-layer node map,
 * event registration and action commands. The constructor builds the node map first, since the
 * transport-layer object is made over it, and also holds a handle to the native system. Calls that
 * need the interface go through NativeInterface(), which requires a handle that Dispose has not
 * dropped. Dispose takes the parts down from the dependent ones to the system handle.
 */
#include <KestravonNET/ManagedInterface.h>

#include <Kestravon/GenApi/INodeMap.h>
#include <Kestravon/Interface.h>
#include <Kestravon/System.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/NodeMap.h>
#include <KestravonNET/ManagedCamera.h>
#include <KestravonNET/ManagedTransportLayerInterface.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "ActionCommandCall.h"
#include "EventAccess.h"

namespace KestravonNET {

namespace {
// Capacity of the answer array of an interface's action command.
constexpr uint32_t kInterfaceActionCommandCapacity = 25;
}  // namespace

// Leaves the object without a handle, in the same state as after Dispose.
ManagedInterface::ManagedInterface() = default;

ManagedInterface::ManagedInterface(const Kestravon::InterfacePtr& nativeInterface)
    : m_pNativeInterface(std::make_unique<Kestravon::InterfacePtr>(nativeInterface)) {
  try {
    m_pNodeMap = std::make_shared<GenApi::NodeMap>();
    // Stores the address of a map that belongs to the native interface, so the wrapper must be
    // disposed before that interface is let go.
    Detail::NativeCall([&] { m_pNodeMap->Handle(&(*m_pNativeInterface)->GetTLNodeMap()); });
    m_genTLInterfaceInfo = std::make_shared<ManagedTransportLayerInterface>(m_pNodeMap);
    m_pNativeSystemPtr = std::make_unique<Kestravon::SystemPtr>(Kestravon::System::GetInstance());
  } catch (...) {
    // The destructor does not run when a constructor throws, so the node map has to be disposed
    // here; the smart pointers clean up after themselves.
    if (m_pNodeMap) m_pNodeMap->Dispose();
    throw;
  }
}

ManagedInterface::~ManagedInterface() {
  try {
    Dispose();
  } catch (...) {
    // Destructors never throw; dropping handles does not fail in practice.
  }
}

Kestravon::Interface& ManagedInterface::NativeInterface() const {
  Detail::RequireLiveInterface(m_pNativeInterface != nullptr);
  return **m_pNativeInterface;
}

CameraList ManagedInterface::GetCameras(bool updateCameras) {
  Kestravon::Interface& iface = NativeInterface();
  return Detail::NativeCall([&] {
    const Kestravon::CameraList cameras = iface.GetCameras(updateCameras);
    CameraList result;
    result.reserve(cameras.GetSize());
    // Makes new wrappers on each call, so two calls return different objects for the same camera.
    for (uint32_t i = 0; i < cameras.GetSize(); ++i) result.push_back(std::make_shared<ManagedCamera>(cameras[i]));
    return result;
  });
}

CameraList ManagedInterface::GetCameras() { return GetCameras(true); }

bool ManagedInterface::UpdateCameras() {
  Kestravon::Interface& iface = NativeInterface();
  return Detail::NativeCall([&] { return iface.UpdateCameras(); });
}

// Lends a pointer that this object still owns; it is null after Dispose and dangles if kept past
// it.
Kestravon::InterfacePtr* ManagedInterface::GetNativeInterfacePtr() { return m_pNativeInterface.get(); }

std::shared_ptr<GenApi::INodeMap> ManagedInterface::GetTLNodeMap() {
  if (!m_pNodeMap) throw Runtime::NullReferenceException("ManagedTransportLayerInterface pointer is null.");
  return m_pNodeMap;
}

void ManagedInterface::RegisterEvent(const std::shared_ptr<ManagedEvent>& event) {
  Kestravon::Interface& iface = NativeInterface();
  Kestravon::Event& native = Detail::EventAccess::NativeEventOf(event);
  Detail::NativeCall([&] { iface.RegisterEvent(native); });
}

// A null argument throws, but a disposed event is passed over in silence: its release has already
// unregistered it everywhere.
void ManagedInterface::UnregisterEvent(const std::shared_ptr<ManagedEvent>& event) {
  Kestravon::Interface& iface = NativeInterface();
  if (Kestravon::Event* native = Detail::EventAccess::RegisteredEventOf(event))
    Detail::NativeCall([&] { iface.UnregisterEvent(*native); });
}

ActionCommandResultList ManagedInterface::SendActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask,
                                                            std::optional<uint64_t> actionTime) {
  Kestravon::Interface& iface = NativeInterface();
  // The native call gets room for at most 25 answers, and an absent action time is sent as 0.
  return Detail::SendActionCommand(kInterfaceActionCommandCapacity, [&](uint32_t* count, auto* answers) {
    iface.SendActionCommand(deviceKey, groupKey, groupMask, actionTime.value_or(0), count, answers);
  });
}

// Null after Dispose or default construction, unlike GetTLNodeMap, which throws in that state.
std::shared_ptr<ManagedTransportLayerInterface> ManagedInterface::TLInterface() const { return m_genTLInterfaceInfo; }

bool ManagedInterface::IsInUse() {
  Kestravon::Interface& iface = NativeInterface();
  return Detail::NativeCall([&] { return iface.IsInUse(); });
}

// The order matters: the transport-layer object uses the node map, the map points into the
// interface, and the system handle goes last. Every step accepts a member that is already empty,
// so the call can be repeated.
void ManagedInterface::Dispose() {
  m_genTLInterfaceInfo = nullptr;
  if (m_pNodeMap) {
    // Nothing made over the native map may outlive it.
    m_pNodeMap->Dispose();
    m_pNodeMap = nullptr;
  }
  m_pNativeInterface.reset();
  m_pNativeSystemPtr.reset();
}

}  // namespace KestravonNET
