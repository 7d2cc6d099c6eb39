#pragma once
// What a camera object holds: the device as enumerated, the open device and
// its node map, the transport-layer device and stream features, the streams,
// the registered events and the acquisition thread that serves image events.
//
// Locks, outermost first: `mutex` (life cycle: Init, DeInit, Begin and End
// acquisition), the node map's own lock, `deviceMutex` (the open device,
// shared by register accesses, held alone to close it), a stream's lock.

#include <Kestravon/Camera.h>
#include <Kestravon/ChunkData.h>
#include <Kestravon/GenApi/ChunkAdapter.h>
#include <Kestravon/GenApi/EventAdapter.h>
#include <Kestravon/GenApi/IPort.h>
#include <Kestravon/GenApi/NodeMap.h>
#include <Kestravon/Producer.h>

#include "device/EventRegistry.h"
#include "device/ProducerRegistry.h"
#include "device/Stream.h"
#include "device/TransportLayer.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Kestravon::Detail {

struct InterfaceState;
struct CameraState;

// The camera's port: register access of the open device.
class CameraPort : public GenApi::IPort {
 public:
  explicit CameraPort(CameraState& camera) : camera_(camera) {}
  GenApi::EAccessMode GetAccessMode() const override;
  void Read(void* pBuffer, int64_t Address, int64_t Length) override;
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

 private:
  CameraState& camera_;
};

// The transport-layer device features of a camera.
class DeviceFeatures : public TLValues {
 public:
  explicit DeviceFeatures(CameraState& camera) : camera_(camera) {}
  int64_t GetNumber(TLFeature feature) override;
  std::string GetString(TLFeature feature) override;
  void Execute(TLFeature feature) override;
  std::pair<int64_t, int64_t> GetBounds(TLFeature feature) override;

 private:
  CameraState& camera_;
};

// Device events of the open device, on the producer's thread.
class DeviceEventSink : public Producers::IDeviceEventListener {
 public:
  explicit DeviceEventSink(CameraState& camera) : camera_(camera) {}
  void OnDeviceEvent(const Producers::DeviceEventData& event) override;

 private:
  CameraState& camera_;
};

// Wakes the acquisition thread of one acquisition. stop is set under the
// mutex (for the wait) and read without it between images.
struct AcquisitionSignal {
  std::mutex mutex;
  std::condition_variable wake;
  bool pending = false;
  std::atomic<bool> stop{false};
  void Notify();
  void Stop();
};

struct CameraState : std::enable_shared_from_this<CameraState> {
  CameraState(std::shared_ptr<ProducerHandle> producer, std::shared_ptr<InterfaceState> iface,
              const Producers::DeviceInfo& info);
  ~CameraState();
  CameraState(const CameraState&) = delete;
  CameraState& operator=(const CameraState&) = delete;

  Producers::DeviceInfo Info() const;
  std::string Name() const;  // for messages: the device's ID
  // The device left its interface (or its system shut down): wakes waiters.
  void MarkRemoved();
  // Ends acquisition and closes the device, whatever happens to fail; for
  // DeInit, removal and shutdown. Called with `mutex` held.
  void CloseLocked();
  void EndAcquisitionLocked();
  void ThrowIfGone() const;

  // Fixed at creation.
  const std::shared_ptr<ProducerHandle> producer;
  const std::weak_ptr<InterfaceState> iface;
  const std::string interfaceId;  // the producer's
  const std::string deviceId;

  mutable std::mutex infoMutex;
  Producers::DeviceInfo info;
  std::atomic<bool> present{true};

  std::recursive_mutex mutex;
  std::atomic<bool> initialised{false};
  std::atomic<bool> acquiring{false};
  Producers::DeviceAccess openedAccess = Producers::DeviceAccess::Exclusive;

  std::shared_mutex deviceMutex;
  std::unique_ptr<Producers::IDevice> device;
  CameraPort port{*this};

  // The node map of the last Init; kept after DeInit so that nodes handed
  // out stay valid objects. A map of an earlier, different description is
  // retired, not destroyed.
  std::unique_ptr<GenApi::NodeMap> nodeMap;
  std::vector<std::unique_ptr<GenApi::NodeMap>> retiredMaps;
  std::string loadedXml;
  std::string guiXml;                          // the description as text, once read
  std::string xmlFileName;                     // guarded by infoMutex
  std::map<uint64_t, std::string> eventNames;  // event ID -> Event<Name> node

  // Chunk data and event messages reach the node map through the adapters
  // (GigE Vision layouts), made with the node map. The chunk adapter serves
  // one image at a time, under chunkMutex; its chunk nodes go into each
  // image's chunk data record.
  std::mutex chunkMutex;
  std::unique_ptr<GenApi::CChunkAdapterGEV> chunkAdapter;
  struct ChunkNode {
    ChunkData::Value value;
    GenApi::INode* node;
  };
  std::vector<ChunkNode> chunkNodes;
  std::unique_ptr<GenApi::CEventAdapterGEV> eventAdapter;

  DeviceFeatures tlValues{*this};
  std::unique_ptr<TransportLayerNodeMap> tlDevice;
  std::vector<std::shared_ptr<Stream>> streams;  // at least stream 0
  size_t deviceStreams = 0;                      // streams of the open device

  EventRegistry events;  // image and device events
  std::mutex filterMutex;
  std::unordered_map<const Event*, std::string> eventFilters;  // device events of one name
  // Set while image events may be registered: filled buffers go to them.
  std::atomic<bool> imageEventsTake{false};
  DeviceEventSink eventSink{*this};

  // Serves image events while acquisition runs.
  std::thread acquisitionThread;
  std::shared_ptr<AcquisitionSignal> signal;
};

// Makes the adapters and the chunk node list of a new node map (with `mutex` held).
void AttachAdapters(CameraState& camera);
// Builds the image of a filled buffer, with its metadata and chunk data.
ImagePtr MakeImage(CameraState& camera, Stream& stream, std::shared_ptr<StreamBuffer> buffer);
// Starts and stops the acquisition thread (with `mutex` held). Stopping from
// the acquisition thread itself lets it end on its own.
void StartAcquisitionThread(CameraState& camera);
void StopAcquisitionThread(CameraState& camera);
// Whether image events are registered; updates the streams to match.
bool UpdateImageEventRouting(CameraState& camera);

}  // namespace Kestravon::Detail
