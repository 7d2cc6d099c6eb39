/*
 * Opens a camera through its producer, builds the node map from the device's description, runs the
 * image streams and hands out images and events. The working data sits in a shared CameraState, to
 * which CameraBase holds a pointer. Init has to come before GetNodeMap and BeginAcquisition, and
 * BeginAcquisition before GetNextImage. Opening, closing, starting and ending are serialised by
 * the state's recursive mutex, while the device pointer, the info and the event filters have
 * mutexes of their own. Images go from a producer stream into a Detail::Stream, where GetNextImage
 * waits for them.
 */
#include <Kestravon/Camera.h>
#include <Kestravon/CodePage.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/ICommand.h>
#include <Kestravon/GenApi/IInteger.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/IPort.h>
#include <Kestravon/Limits.h>

#include "device/CameraState.h"
#include "device/InterfaceState.h"
#include "device/NativeLog.h"
#include "genapi/TextParse.h"
#include "genapi/Zip.h"

namespace Kestravon {

using Detail::CameraState;
using Detail::Log;

namespace {

[[noreturn]] void NotInitialised(const CameraState& s) {
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_INITIALIZED, ("Camera " + s.Name() + " is not initialised").c_str());
}

// The description file as text: unzipped, in the native code page.
std::string XmlText(const Producers::DeviceXml& xml) {
  std::string text = xml.content;
  // The content itself is checked as well as the flag, so an archive the producer did not mark as
  // zipped is still unpacked.
  if (xml.zipped || GenApi::Detail::LooksLikeZip(text.data(), text.size()))
    text = GenApi::Detail::ExtractXmlFromZip(text.data(), text.size());
  return CodePage::Utf8ToAnsi(text);
}

// Every Event<Name> node that carries an EventID names that event.
std::map<uint64_t, std::string> EventNames(const GenApi::NodeMap& map) {
  std::map<uint64_t, std::string> names;
  GenApi::NodeList_t nodes;
  map.GetNodes(nodes);
  for (GenApi::INode* node : nodes) {
    const GenICam::gcstring id = node->GetEventID();
    // Ports can carry an EventID too, but they stand for the event's data and must not supply its
    // name.
    if (id.empty() || dynamic_cast<GenApi::IPort*>(node)) continue;
    const std::string name = node->GetName().c_str();
    // The ID is hexadecimal text without a prefix: "9C40" is parsed as "0x9C40" and gives the key
    // 40000. An ID that does not parse is skipped, and when two nodes share an ID, emplace keeps
    // the first name.
    const auto value = GenApi::Detail::ParseInteger("0x" + std::string(id.c_str()));
    if (value && name.rfind("Event", 0) == 0) names.emplace(static_cast<uint64_t>(*value), name);
  }
  return names;
}

// The transport-layer modules of a camera belong to its producer.
void RequireRunningProducer(const CameraState& s) {
  if (!s.producer->IsRunning())
    KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + s.Name() + ": its system has shut down").c_str());
}

// Maps the control channel privilege setting to the access requested from the producer: 0 opens
// read-only, 2 opens with control, and any other value, such as 1 or 3, asks for exclusive access.
Producers::DeviceAccess AccessFromCcp(int64_t ccp) {
  switch (ccp) {
    case 0:
      return Producers::DeviceAccess::ReadOnly;
    case 2:
      return Producers::DeviceAccess::Control;
    default:
      return Producers::DeviceAccess::Exclusive;
  }
}

// The producer's payload size, or the device's PayloadSize feature where
// the producer cannot tell.
uint64_t PayloadSizeOf(Producers::IStream& stream, CameraState& s) {
  // Zero from the stream means the size is unknown. The feature is then read from the node map, so
  // the camera must be initialised, and a missing, zero or negative value is an error because
  // buffers could not be sized from it.
  if (const uint64_t payload = stream.PayloadSize()) return payload;
  auto* feature = dynamic_cast<GenApi::IInteger*>(s.nodeMap->GetNode("PayloadSize"));
  const int64_t payload = feature ? feature->GetValue() : 0;
  if (payload <= 0)
    KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + s.Name() + " tells no payload size").c_str());
  return static_cast<uint64_t>(payload);
}

}  // namespace

// Refusing a null state here lets the other methods dereference state_ without a check.
CameraBase::CameraBase(std::shared_ptr<CameraState> state) : state_(std::move(state)) {
  if (!state_) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Camera needs a state");
}

CameraBase::~CameraBase() = default;

void CameraBase::Init() {
  CameraState& s = *state_;
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Comes before the early return, so a removed camera is reported even if it is still marked
  // initialised.
  s.ThrowIfGone();
  if (s.initialised) return;
  const Producers::DeviceAccess access = AccessFromCcp(s.tlValues.GetNumber(Detail::TLFeature::Device_GevCCP));
  // The device stays in this local pointer until the node map is ready. If a step before the
  // hand-over throws, the pointer releases the device and the camera remains uninitialised.
  std::unique_ptr<Producers::IDevice> device =
      s.producer->Call([&](Producers::IProducer& p) { return p.OpenDevice(s.interfaceId, s.deviceId, access); });
  if (!device) KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + s.Name() + " could not be opened").c_str());
  const Producers::DeviceXml xml = device->GetXml();
  // A reopened camera with an unchanged description keeps its node map, so node references
  // obtained earlier go on working. The raw content is compared, before any unzipping.
  if (!s.nodeMap || xml.content != s.loadedXml) {
    auto map = std::make_unique<GenApi::NodeMap>("Device");
    map->LoadXMLFromBuffer(xml.content.data(), xml.content.size());
    // GetNodeMap hands out plain references, so a replaced map is retired rather than destroyed;
    // callers may still hold nodes of it. The new map was loaded first, so a load that throws
    // leaves the old one in place.
    if (s.nodeMap) s.retiredMaps.push_back(std::move(s.nodeMap));
    s.nodeMap = std::move(map);
    s.loadedXml = xml.content;
    s.guiXml = XmlText(xml);
    s.eventNames = EventNames(*s.nodeMap);
    Detail::AttachAdapters(s);
    if (!s.nodeMap->Connect(&s.port))
      Log(LOG_LEVEL_WARN, "[Camera::Init] camera " + s.Name() + ": its description has no port named Device");
  }
  {
    std::lock_guard<std::mutex> infoLock(s.infoMutex);
    s.xmlFileName = xml.fileName;
  }
  const uint32_t streamCount = device->GetStreamCount();
  device->SetEventListener(&s.eventSink);
  {
    // Exclusive, because other code uses the device pointer under a shared lock without needing
    // the camera lock. Device, access and flag change together.
    std::unique_lock<std::shared_mutex> deviceLock(s.deviceMutex);
    s.device = std::move(device);
    s.openedAccess = access;
    s.initialised = true;
  }
  s.deviceStreams = streamCount;
  // The list grows but is not shortened here. After a reopening with one stream instead of two,
  // both Stream objects remain, but deviceStreams is 1 and GetNextImage rejects stream 1.
  while (s.streams.size() < streamCount)
    s.streams.push_back(
        std::make_shared<Detail::Stream>(s.deviceId + "/Stream" + std::to_string(s.streams.size()), s.Info().tlType));
  // A map kept from an earlier connection may hold cached values; they are dropped so that the
  // next reads come from the device.
  s.nodeMap->InvalidateNodes();
  // The interface is held weakly and may be gone, in which case there is nothing to count. A
  // repeated Init returned earlier, so one opening counts once.
  if (auto owner = s.iface.lock()) ++owner->camerasInUse;
  Log(LOG_LEVEL_INFO, "[Camera::Init] camera " + s.Name() + " opened");
}

void CameraBase::DeInit() {
  CameraState& s = *state_;
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.CloseLocked();
}

bool CameraBase::IsInitialized() const { return state_->initialised; }

bool CameraBase::IsValid() const {
  if (!state_->present) return false;
  try {
    // The empty call is a probe: it returns true only if the producer can still be called.
    return state_->producer->Call([](Producers::IProducer&) { return true; });
  } catch (...) {
    // A producer that cannot be called (shut down, or failing) makes the
    // camera invalid: that is the answer, not an error.
    return false;
  }
}

GenApi::INodeMap& CameraBase::GetNodeMap() const {
  CameraState& s = *state_;
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.initialised) NotInitialised(s);
  return *s.nodeMap;
}

GenApi::INodeMap& CameraBase::GetTLDeviceNodeMap() const {
  RequireRunningProducer(*state_);
  return state_->tlDevice->Map();
}

GenApi::INodeMap& CameraBase::GetTLStreamNodeMap() const {
  RequireRunningProducer(*state_);
  return state_->streams.front()->TLNodeMap();
}

// Works before Init as well: an absent camera gives NA, an open one answers through its port, and
// a closed one gives RW or RO depending on whether discovery reported it accessible.
GenApi::EAccessMode CameraBase::GetAccessMode() const {
  CameraState& s = *state_;
  if (!s.present) return GenApi::NA;
  if (s.initialised) return s.port.GetAccessMode();
  return s.Info().accessible ? GenApi::RW : GenApi::RO;
}

void CameraBase::ReadPort(uint64_t iAddress, void* pBuffer, size_t iSize) {
  state_->port.Read(pBuffer, static_cast<int64_t>(iAddress), static_cast<int64_t>(iSize));
}

void CameraBase::WritePort(uint64_t iAddress, const void* pBuffer, size_t iSize) {
  state_->port.Write(pBuffer, static_cast<int64_t>(iAddress), static_cast<int64_t>(iSize));
}

void CameraBase::BeginAcquisition() {
  CameraState& s = *state_;
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.ThrowIfGone();
  if (!s.initialised) NotInitialised(s);
  if (s.acquiring) KESTRAVON_THROW(KESTRAVON_ERR_BUSY, ("Camera " + s.Name() + " is acquiring already").c_str());
  if (s.deviceStreams == 0)
    KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + s.Name() + " has no stream").c_str());
  auto* locked = dynamic_cast<GenApi::IInteger*>(s.nodeMap->GetNode("TLParamsLocked"));
  try {
    // The lock is set before streams are opened, so transport parameters stay fixed while buffers
    // are sized from them. Cameras without this feature are started without it.
    if (locked) locked->SetValue(1, false);
    Detail::UpdateImageEventRouting(s);
    Detail::StartAcquisitionThread(s);
    CameraState* camera = &s;
    for (size_t i = 0; i < s.deviceStreams; ++i) {
      std::unique_ptr<Producers::IStream> stream;
      {
        // Shared, so the device cannot be swapped during the call. The lock ends before the
        // payload size is determined, which may read a device feature.
        std::shared_lock<std::shared_mutex> deviceLock(s.deviceMutex);
        stream = s.device->OpenStream(static_cast<uint32_t>(i));
      }
      if (!stream)
        KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE,
                        ("Camera " + s.Name() + " could not open stream " + std::to_string(i)).c_str());
      const uint64_t payload = PayloadSizeOf(*stream, s);
      // Wakes the acquisition thread only while image events take the images; otherwise they are
      // left for GetNextImage.
      s.streams[i]->Start(std::move(stream), payload, [camera]() {
        if (camera->imageEventsTake && camera->signal) camera->signal->Notify();
      });
    }
    s.acquiring = true;
    // Runs last, when each stream is already started and can receive the first image. A camera
    // without the command is left to deliver by itself.
    if (auto* start = dynamic_cast<GenApi::ICommand*>(s.nodeMap->GetNode("AcquisitionStart"))) start->Execute(false);
  } catch (...) {
    s.acquiring = true;  // so that the undo below runs completely
    s.EndAcquisitionLocked();
    throw;
  }
  Log(LOG_LEVEL_INFO, "[Camera::BeginAcquisition] camera " + s.Name() + ": acquisition started");
}

void CameraBase::EndAcquisition() {
  CameraState& s = *state_;
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.acquiring) KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + s.Name() + " is not acquiring").c_str());
  s.EndAcquisitionLocked();
}

bool CameraBase::IsStreaming() const { return state_->acquiring; }

ImagePtr CameraBase::GetNextImage(uint64_t grabTimeout, uint64_t streamID) {
  CameraState& s = *state_;
  std::shared_ptr<Detail::Stream> stream;
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.ThrowIfGone();
    if (!s.initialised) NotInitialised(s);
    if (streamID >= s.deviceStreams)
      KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER,
                      ("Camera " + s.Name() + " has no stream " + std::to_string(streamID)).c_str());
    if (!s.acquiring)
      KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + s.Name() + " is not acquiring").c_str());
    // The shared pointer is copied and the camera lock released before the wait. Holding the lock
    // while waiting would keep EndAcquisition on another thread from ever ending that wait.
    stream = s.streams[streamID];
  }
  std::shared_ptr<Detail::StreamBuffer> buffer;
  switch (stream->Next(grabTimeout, buffer)) {
    case Detail::WaitEnd::Buffer:
      return Detail::MakeImage(s, *stream, std::move(buffer));
    case Detail::WaitEnd::Timeout:
      KESTRAVON_THROW(KESTRAVON_ERR_TIMEOUT,
                      ("Camera " + s.Name() + ": no image within " + std::to_string(grabTimeout) + " ms").c_str());
    case Detail::WaitEnd::Stopped:
      KESTRAVON_THROW(KESTRAVON_ERR_ABORT,
                      ("Camera " + s.Name() + ": acquisition ended while waiting for an image").c_str());
    case Detail::WaitEnd::Removed:
      // Reports the removal if the camera is gone; otherwise the result is the same as for a
      // stream that is not running.
      s.ThrowIfGone();
      [[fallthrough]];
    case Detail::WaitEnd::NotRunning:
      break;
  }
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + s.Name() + " is not acquiring").c_str());
}

GenICam::gcstring CameraBase::GetUniqueID() const {
  const Producers::DeviceInfo info = state_->Info();
  return info.serialNumber.empty() ? info.id : info.serialNumber;
}

GenICam::gcstring CameraBase::GetGuiXml() {
  CameraState& s = *state_;
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Init fills the same cache, so a camera that has been opened needs no second connection here.
  if (!s.guiXml.empty()) return s.guiXml;
  s.ThrowIfGone();
  // Read once through a read-only connection.
  std::unique_ptr<Producers::IDevice> device = s.producer->Call([&](Producers::IProducer& p) {
    return p.OpenDevice(s.interfaceId, s.deviceId, Producers::DeviceAccess::ReadOnly);
  });
  if (!device) KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + s.Name() + " could not be opened").c_str());
  s.guiXml = XmlText(device->GetXml());
  return s.guiXml;
}

void CameraBase::RegisterEvent(Event& event) {
  CameraState& s = *state_;
  const bool image = dynamic_cast<ImageEvent*>(&event) != nullptr;
  const bool device = dynamic_cast<DeviceEvent*>(&event) != nullptr;
  if (!image && !device)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "A camera takes image events and device events only");
  {
    std::lock_guard<std::mutex> lock(s.filterMutex);
    // Registering without a name drops a filter left by an earlier registration, so the handler
    // receives all device events again.
    s.eventFilters.erase(&event);
  }
  s.events.Add(event);
  if (image) Detail::UpdateImageEventRouting(s);
}

void CameraBase::RegisterEvent(Event& event, const GenICam::gcstring& eventName) {
  CameraState& s = *state_;
  // Names select device events only; for any other handler the name is ignored.
  if (!dynamic_cast<DeviceEvent*>(&event)) return RegisterEvent(event);
  {
    std::lock_guard<std::mutex> lock(s.filterMutex);
    // Stored before the handler is added, so no event can reach it unfiltered in between.
    // UnregisterEvent goes the opposite way for the same reason.
    s.eventFilters[&event] = eventName.c_str();
  }
  s.events.Add(event);
}

void CameraBase::UnregisterEvent(Event& event) {
  CameraState& s = *state_;
  s.events.Remove(event);
  {
    std::lock_guard<std::mutex> lock(s.filterMutex);
    s.eventFilters.erase(&event);
  }
  if (dynamic_cast<ImageEvent*>(&event)) Detail::UpdateImageEventRouting(s);
}

uint32_t CameraBase::DiscoverMaxPacketSize() {
  CameraState& s = *state_;
  // The command has to run first: it makes the producer side determine the size that the next line
  // reads.
  s.tlValues.Execute(Detail::TLFeature::Device_GevDeviceDiscoverMaximumPacketSize);
  return static_cast<uint32_t>(s.tlValues.GetNumber(Detail::TLFeature::Device_GevDeviceMaximumPacketSize));
}

}  // namespace Kestravon
