#pragma once
// Transport producers: the modules through which the library reaches devices.
//
// A producer is linked into the library and registered by name. The system
// loads the producers named in KESTRAVON_PRODUCERS (comma-separated, default
// "virtual") when it is created and shuts them down when its last handle goes.
// A producer offers interfaces; an interface offers devices; an open device
// offers register access, its GenICam XML, streams and device events. The
// producer interface uses neither the GenICam engine nor the image type: the
// library builds node maps and images from what producers deliver.
//
// Every operation may throw Kestravon::Exception; the library passes it on.
// Callbacks into the library (listeners, sinks) may be made from producer
// threads; a producer joins its threads before Stop or Shutdown returns.

#include <Kestravon/ActionCommand.h>
#include <Kestravon/Export.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::Producers {

// Transport-layer description of an interface.
struct KESTRAVON_API InterfaceInfo {
  std::string id;  // unique among the producer's interfaces
  std::string displayName;
  std::string tlType;  // "GEV", "U3V", "Custom", ...
  // Further transport-layer values (for example "GevInterfaceSubnetIPAddress"),
  // exposed through the interface's transport-layer node map.
  std::vector<std::pair<std::string, std::string>> properties;
};

// Transport-layer description of a device.
struct KESTRAVON_API DeviceInfo {
  std::string id;  // unique among the interface's devices, stable across enumerations
  std::string vendorName;
  std::string modelName;
  std::string serialNumber;
  std::string version;
  std::string userDefinedName;
  std::string displayName;
  std::string tlType;
  uint64_t serialNumberValue = 0;  // the number reported with arrival and removal
  bool accessible = true;
  std::vector<std::pair<std::string, std::string>> properties;
};

// The device description file as the device provides it.
struct KESTRAVON_API DeviceXml {
  std::string fileName;  // for example "Camera.zip" or "Camera.xml"
  std::string content;   // XML text, or the bytes of a zip archive holding it
  bool zipped = false;
};

// ReadOnly opens a device for reading only; Control lets others read while
// this host writes; Exclusive keeps every other host out.
enum class DeviceAccess { ReadOnly, Control, Exclusive };

// How chunk data is laid out behind the image data of a buffer.
enum class ChunkLayout : uint32_t {
  None,
  // Chunks back to back, each followed by a big-endian trailer of its ID and
  // length; the image data is the first chunk.
  GigEVision,
};

// How a device event message is laid out.
enum class EventLayout : uint32_t {
  None,
  // A GigE Vision EVENTDATA_CMD: the 8-byte command header, one 16-byte
  // event item (event ID, stream channel, block ID, timestamp) and its data.
  GigEVision,
};

// One filled buffer, described by the producer that filled it.
struct KESTRAVON_API FrameInfo {
  uint64_t frameId = 0;
  uint64_t timestamp = 0;  // device ticks (nanoseconds for the virtual cameras)
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t offsetX = 0;
  uint32_t offsetY = 0;
  uint32_t paddingX = 0;
  uint32_t paddingY = 0;
  uint32_t pixelFormat = 0;       // a code of Kestravon/PixelFormats.def (PFNC, or custom for polarised formats)
  uint32_t payloadType = 1;       // GenTL payload type: 1 image, 2 raw data, 4 chunk data, ...
  uint64_t validPayloadSize = 0;  // bytes written into the buffer
  uint64_t chunkLayoutId = 0;
  ChunkLayout chunkLayout = ChunkLayout::None;  // None: no chunk data
  bool incomplete = false;
  // The state of the frame as an image status number (0: sound, 3: packets
  // missing, 9: data incomplete, ...; the numbers of the image status table).
  int32_t status = 0;
  // Transport packets of the frame: sent, missing and resent.
  uint64_t packets = 0;
  uint64_t missingPackets = 0;
  uint64_t resentPackets = 0;
};

// A buffer owned by the library, lent to a stream to be filled.
struct KESTRAVON_API Buffer {
  uint8_t* data = nullptr;
  uint64_t size = 0;
  FrameInfo info;
  void* context = nullptr;  // the library's own
};

// Where a stream takes empty buffers from and delivers filled ones. The
// producer calls it from its acquisition thread, never after Stop returns.
class KESTRAVON_API IFrameSink {
 public:
  virtual ~IFrameSink() = default;
  // An empty buffer of at least the stream's payload size, or nullptr when
  // the library has none free (the producer then drops the frame and reports
  // it with FrameLost).
  virtual Buffer* AcquireBuffer() = 0;
  // Hands a filled buffer back; info describes its contents.
  virtual void Deliver(Buffer* buffer) = 0;
  // Hands an unused buffer back without delivering it.
  virtual void Discard(Buffer* buffer) = 0;
  // Reports a frame that was lost (no buffer free, transfer failed).
  virtual void FrameLost() = 0;
  // Blocks until empty buffers are back (the library may wait for several,
  // so that a producer ahead of the application wakes once for a batch),
  // until the stream stops, or at most timeoutUs microseconds; true when a
  // buffer is free. A producer with nowhere to put its frames waits here
  // instead of making frames only to lose them. A sink that cannot wait
  // returns false at once.
  virtual bool WaitForBuffers(uint64_t timeoutUs) {
    (void)timeoutUs;
    return false;
  }
};

class KESTRAVON_API IStream {
 public:
  virtual ~IStream() = default;
  // Bytes one buffer must hold for the device's current settings; 0 when
  // the producer cannot tell, and the library reads the device's PayloadSize.
  virtual uint64_t PayloadSize() = 0;
  // Starts delivering frames into the sink, from a thread of the producer.
  virtual void Start(IFrameSink& sink) = 0;
  // Stops; no call reaches the sink after Stop returns.
  virtual void Stop() = 0;
};

// A device event: its event ID, time and payload (the data after the event
// header), and the message as the transport carried it.
struct KESTRAVON_API DeviceEventData {
  uint64_t eventId = 0;
  uint64_t timestamp = 0;
  std::vector<uint8_t> payload;
  EventLayout layout = EventLayout::None;  // None: no message
  std::vector<uint8_t> message;
};

class KESTRAVON_API IDeviceEventListener {
 public:
  virtual ~IDeviceEventListener() = default;
  virtual void OnDeviceEvent(const DeviceEventData& event) = 0;
};

// An open device. Register access may come from several threads at once
// (the application's and the library's); the producer serialises it.
class KESTRAVON_API IDevice {
 public:
  virtual ~IDevice() = default;
  virtual DeviceXml GetXml() = 0;
  // Register access through the device's control channel. An address the
  // device does not map fails with KESTRAVON_ERR_INVALID_ADDRESS.
  virtual void ReadMemory(uint64_t address, void* data, uint64_t length) = 0;
  virtual void WriteMemory(uint64_t address, const void* data, uint64_t length) = 0;
  virtual uint32_t GetStreamCount() = 0;
  virtual std::unique_ptr<IStream> OpenStream(uint32_t index) = 0;
  // Device events go to the listener until it is replaced or cleared
  // (nullptr), from a thread of the producer. Replacing or clearing waits
  // until a notification in progress has returned.
  virtual void SetEventListener(IDeviceEventListener* listener) = 0;
  // Largest packet the path to the device carries; 0 when the transport has no packets.
  virtual uint32_t DiscoverMaxPacketSize() { return 0; }
};

// Arrival and removal of devices on a producer's interfaces.
class KESTRAVON_API IProducerListener {
 public:
  virtual ~IProducerListener() = default;
  virtual void OnDeviceArrival(const std::string& interfaceId, const DeviceInfo& device) = 0;
  virtual void OnDeviceRemoval(const std::string& interfaceId, const DeviceInfo& device) = 0;
};

// What an action command carries.
struct KESTRAVON_API ActionCommandRequest {
  uint32_t deviceKey = 0;
  uint32_t groupKey = 0;
  uint32_t groupMask = 0;
  uint64_t actionTime = 0;  // 0: act at once
};

class KESTRAVON_API IProducer {
 public:
  virtual ~IProducer() = default;
  virtual std::string Name() const = 0;
  // The producer's interfaces; update asks the transport again.
  virtual std::vector<InterfaceInfo> GetInterfaces(bool update) = 0;
  // The devices on one interface; update asks the transport again.
  virtual std::vector<DeviceInfo> GetDevices(const std::string& interfaceId, bool update) = 0;
  virtual std::unique_ptr<IDevice> OpenDevice(const std::string& interfaceId, const std::string& deviceId,
                                              DeviceAccess access) = 0;
  // Sends an action command on one interface and returns the answers, at
  // most maxAnswers of them. Transports without action commands return none.
  virtual std::vector<ActionCommandResult> SendActionCommand(const std::string& interfaceId,
                                                             const ActionCommandRequest& request,
                                                             uint32_t maxAnswers) = 0;
  // Arrival and removal go to the listener until it is replaced or cleared
  // (nullptr), from a thread of the producer. Replacing or clearing waits
  // until a notification in progress has returned.
  virtual void SetListener(IProducerListener* listener) = 0;
  // Stops every thread of the producer; called once, before destruction.
  virtual void Shutdown() = 0;
};

using ProducerFactory = std::function<std::unique_ptr<IProducer>()>;

// Registers a producer under a name (replacing one of the same name). A
// system created afterwards loads it when KESTRAVON_PRODUCERS names it.
KESTRAVON_API void RegisterProducer(const std::string& name, ProducerFactory factory);
// Removes a registration; returns whether there was one.
KESTRAVON_API bool UnregisterProducer(const std::string& name);
// The registered names, sorted.
KESTRAVON_API std::vector<std::string> GetRegisteredProducers();
// The names KESTRAVON_PRODUCERS selects, in its order ("virtual" when unset).
KESTRAVON_API std::vector<std::string> GetSelectedProducers();

}  // namespace Kestravon::Producers
