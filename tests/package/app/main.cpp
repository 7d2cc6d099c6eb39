// An application of the installed package: one of each public class, used
// through the shared libraries as an application outside the tree uses them.
// A class or function the libraries fail to export does not link here; a type
// whose identity differs between the libraries fails a dynamic_cast or a
// catch below. Exits 0 when every use behaved, 1 with the first that did not.

#include <CPPLogger/CPPLogger.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/Kestravon.h>
#include <KestravonNET/CameraFeatures.h>
#include <KestravonNET/FeatureEnums.h>
#include <KestravonNET/ImageEnums.h>
#include <KestravonNET/ImageFileOptions.h>
#include <KestravonNET/KestravonNET.h>
#include <KestravonNET/ManagedLogger.h>
#include <KestravonNET/PixelFormatEnums.h>
#include <KestravonNET/Translate.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace GA = Kestravon::GenApi;
namespace NG = KestravonNET::GenApi;
namespace RT = KestravonNET::Runtime;

// The exception travels to main, which prints the text and exits with 1, so the first condition
// that fails ends the run. The text names what should hold, not what went wrong.
void Require(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

// The code of the native exception f raises, or 0.
template <class F>
int32_t NativeCode(F&& f) {
  // Only Kestravon::Exception is turned into a code; anything else passes through to main. Callers
  // that ignore the result accept either a normal return or a native refusal.
  try {
    f();
  } catch (const Kestravon::Exception& e) {
    return e.GetError();
  }
  return 0;
}

// The description that both node map layers load and that AppDevice returns. Many checks below
// depend on its contents: Root lists two features, Gain ends at 10, Rate is 1.5, Note is "note",
// and the version attributes read 2.3.4. The registers lie between 0x10 and 0x44 without
// overlapping, so they fit the 256 bytes of the ports' memory. They are marked NoCache, so a value
// read back comes from the port and not from a copy in the map. Change it together with the
// checks.
const char* const kXml = R"(<?xml version="1.0"?>
<RegisterDescription ModelName="Model" VendorName="Vendor" ToolTip="Tip" StandardNameSpace="GEV"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
  MajorVersion="2" MinorVersion="3" SubMinorVersion="4"
  ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="66666666-7777-8888-9999-000000000000"
  xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root"><pFeature>Width</pFeature><pFeature>Mode</pFeature></Category>
  <IntReg Name="Width">
    <Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </IntReg>
  <Integer Name="Gain"><Value>5</Value><Min>0</Min><Max>10</Max></Integer>
  <Float Name="Rate"><Value>1.5</Value><Min>0</Min><Max>100</Max><Unit>Hz</Unit></Float>
  <FloatReg Name="Exposure">
    <Address>0x18</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </FloatReg>
  <Boolean Name="Enable"><pValue>EnableReg</pValue></Boolean>
  <IntReg Name="EnableReg">
    <Address>0x14</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </IntReg>
  <String Name="Note"><Value>note</Value></String>
  <StringReg Name="Label">
    <Address>0x20</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </StringReg>
  <Command Name="Start"><pValue>StartReg</pValue><CommandValue>1</CommandValue></Command>
  <IntReg Name="StartReg">
    <Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </IntReg>
  <Enumeration Name="Mode">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="On"><Value>1</Value></EnumEntry>
    <pValue>ModeReg</pValue>
  </Enumeration>
  <IntReg Name="ModeReg">
    <Address>0x34</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </IntReg>
  <Register Name="Block">
    <Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </Register>
  <Port Name="Device"/>
</RegisterDescription>
)";

// --- the native library ---------------------------------------------------

// A register space in memory, as the native engine reads it.
struct NativeMemoryPort : GA::IPort {
  // Starts as zeros. The last register of kXml, Block, ends at 0x40 + 4 = 0x44, which is byte 68
  // of 256.
  std::vector<uint8_t> memory = std::vector<uint8_t>(256);
  GA::EAccessMode GetAccessMode() const override { return GA::RW; }
  // The address is used directly as an index, so address + length has to stay within the array.
  void Read(void* buffer, int64_t address, int64_t length) override {
    std::memcpy(buffer, memory.data() + address, static_cast<size_t>(length));
  }
  void Write(const void* buffer, int64_t address, int64_t length) override {
    std::memcpy(memory.data() + address, buffer, static_cast<size_t>(length));
  }
};

// Counts the notifications of one node. The object is passed to make_NodeCallback together with a
// pointer to OnChange, so it has to exist for as long as the callback is registered.
struct CallbackClient {
  int calls = 0;
  void OnChange(GA::INode*) { ++calls; }
};

// Drives the native node map from loading the description to its adapters. Registers are reachable
// only after Connect has bound the port to the node named Device, so that step comes before any
// value is written.
void UseGenApiEngine() {
  GA::NodeMap map("Device");
  map.LoadXMLFromString(kXml);
  NativeMemoryPort port;
  Require(map.Connect(&port, "Device"), "the native map connects the port");

  GA::IObject* object = map.GetNode("Width");
  // The node comes back as a plain IObject, and dynamic_cast finds the other interface through
  // run-time type information. That works only if the application and the library agree on the
  // identity of the type.
  auto* integer = dynamic_cast<GA::IInteger*>(object);
  Require(integer != nullptr, "a native node is an IInteger across the libraries");
  CallbackClient client;
  GA::CNodeCallback* callback = GA::make_NodeCallback(integer->GetNode(), client, &CallbackClient::OnChange);
  const GA::CallbackHandleType handle = integer->GetNode()->RegisterCallback(callback);
  integer->SetValue(640);
  // GetValue is evaluated first, so the count is taken after one write and one read: the write has
  // to notify exactly once and the read not at all.
  Require(integer->GetValue() == 640 && client.calls == 1, "an IntReg writes through the port and calls back");
  // client is declared after map and so is destroyed before it; removing the callback here leaves
  // the map with no pointer to a dead object.
  integer->GetNode()->DeregisterCallback(handle);

  auto* base = dynamic_cast<GA::IBase*>(object);
  auto* selector = dynamic_cast<GA::ISelector*>(object);
  auto* value = dynamic_cast<GA::IValue*>(object);
  auto* node = dynamic_cast<GA::INode*>(object);
  auto* reg = dynamic_cast<GA::IRegister*>(map.GetNode("Block"));
  // Width names no features that it selects, so it must offer ISelector and still answer false to
  // IsSelector. Block is a plain Register and supplies the IRegister.
  Require(base && selector && value && node && reg && base->GetAccessMode() == GA::RW && !selector->IsSelector(),
          "the value interfaces of a node");
  // 1.5 is exact in binary, so comparing with == is sound here.
  Require(dynamic_cast<GA::IFloat*>(map.GetNode("Rate"))->GetValue() == 1.5, "an IFloat");
  dynamic_cast<GA::IBoolean*>(map.GetNode("Enable"))->SetValue(true);
  Require(dynamic_cast<GA::IString*>(map.GetNode("Note"))->GetValue() == "note", "an IString");
  dynamic_cast<GA::ICommand*>(map.GetNode("Start"))->Execute();
  auto* enumeration = dynamic_cast<GA::IEnumeration*>(map.GetNode("Mode"));
  // The entry is looked up by its symbolic name, and its value is the 1 given in the description.
  // Nothing is written to ModeReg for this.
  GA::IEnumEntry* on = enumeration->GetEntryByName("On");
  Require(on != nullptr && dynamic_cast<GA::EnumEntryNode*>(on) != nullptr && on->GetValue() == 1,
          "an enumeration entry is an EnumEntryNode");
  GA::FeatureList_t features;
  dynamic_cast<GA::ICategory*>(map.GetNode("Root"))->GetFeatures(features);
  // The two features are Width and Mode, as listed in Root.
  Require(features.size() == 2 && dynamic_cast<GA::IPort*>(map.GetNode("Device")) != nullptr, "a category, a port");

  // The cast starts from INodeMap, so dynamic_cast has to find IDeviceInfo from the run-time type
  // of the map instead of the compiler converting it statically.
  auto* info = dynamic_cast<GA::IDeviceInfo*>(static_cast<GA::INodeMap*>(&map));
  GA::Version_t version;
  info->GetDeviceVersion(version);
  Require(version.Major == 2 && info->GetModelName() == "Model", "the description's device information");

  // The adapters over the map: buffers and messages that are no chunk data
  // or event are told apart or refused.
  GA::CChunkAdapterGEV gev(&map);
  GA::CChunkAdapterDcam dcam(&map);
  // Sixteen zero bytes serve below as the chunk buffer and as the event message.
  std::vector<uint8_t> buffer(16);
  Require(!gev.CheckBufferLayout(buffer.data(), static_cast<int64_t>(buffer.size())), "a GigE Vision chunk layout");
  GA::AttachStatistics_t statistics;
  // The code is dropped: returning normally and refusing with a native exception both count as
  // correct behaviour. An exception of another type would still end the run.
  NativeCode([&] { dcam.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()), &statistics); });
  GA::CChunkPort chunkPort;
  GA::CEventAdapterGEV gevEvents(&map);
  GA::CEventAdapter1394 iidcEvents(&map);
  NativeCode([&] { gevEvents.DeliverMessage(buffer.data(), static_cast<uint32_t>(buffer.size())); });
  NativeCode([&] { iidcEvents.DeliverMessage(buffer.data(), static_cast<uint32_t>(buffer.size())); });
  GA::CEventPort eventPort;
  // Neither port has been attached to anything, so neither may claim to be readable and writable.
  Require(chunkPort.GetAccessMode() != GA::RW && eventPort.GetAccessMode() != GA::RW, "unattached ports");
}

// Creates, converts, measures and saves a small image. The files are written to the given folder
// under the base name image, one for each extension.
void UseImages(const std::filesystem::path& folder) {
  // No pixel data is passed, and the mean checked below has to be 0, so the new image must start
  // out black.
  Kestravon::ImagePtr image = Kestravon::Image::Create(16, 8, 0, 0, Kestravon::PixelFormatEnums::Mono8);
  Kestravon::ImagePtr rgb = image->Convert(Kestravon::PixelFormatEnums::RGB8);
  Require(rgb->GetWidth() == 16 && rgb->GetPixelFormat() == Kestravon::PixelFormatEnums::RGB8, "a conversion");
  Kestravon::ImageStatistics statistics;
  image->CalculateStatistics(statistics);
  // Preset to a wrong value, so a GetMean that leaves it untouched fails the check.
  float mean = 1.0f;
  statistics.GetMean(Kestravon::StatisticsChannel::Grey, mean);
  Require(mean == 0.0f && !image->GetChunkData().Has(Kestravon::ChunkData::Value::Gain), "statistics, chunk data");

  const std::string base = (folder / "image").string();
  // Each call passes a different option type and so picks its own overload of Save, which has to
  // be exported. These files are not read back; a failed save shows as an exception.
  image->Save((base + ".png").c_str(), Kestravon::PNGOption{});
  image->Save((base + ".ppm").c_str(), Kestravon::PPMOption{});
  image->Save((base + ".pgm").c_str(), Kestravon::PGMOption{});
  image->Save((base + ".tif").c_str(), Kestravon::TIFFOption{});
  image->Save((base + ".jpg").c_str(), Kestravon::JPEGOption{});
  image->Save((base + ".jp2").c_str(), Kestravon::JPG2Option{});
  image->Save((base + ".bmp").c_str(), Kestravon::BMPOption{});
  image->Save((base + ".raw").c_str(), Kestravon::ImageFileFormat::Raw);
  // Mono8 takes one byte for each pixel, so 16 x 8 pixels without any header make 128 bytes.
  Require(std::filesystem::file_size(base + ".raw") == 16 * 8, "a raw file holds the pixels");
  // Default construction alone has to give usable settings, here a positive rate, quality and
  // bitrate.
  const Kestravon::Video::AVIOption avi;
  const Kestravon::Video::MJPGOption mjpg;
  const Kestravon::Video::H264Option h264;
  Require(avi.frameRate > 0 && mjpg.quality > 0 && h264.bitrate > 0, "video option records");

  // A native failure is caught as Kestravon::Exception outside the library.
  uint8_t pixel = 0;
  // The image needs 128 bytes but the buffer is declared as 1 byte long, so Create has to refuse
  // it before using it.
  Require(NativeCode([&] { Kestravon::Image::Create(16, 8, 0, 0, Kestravon::PixelFormatEnums::Mono8, &pixel, 1); }) ==
              Kestravon::KESTRAVON_ERR_INVALID_BUFFER,
          "a native exception crosses into the application");
}

// A producer of the application's own: one interface, no devices.
class AppProducer : public Kestravon::Producers::IProducer {
 public:
  // Has to match the name given to RegisterProducer and the entry in KESTRAVON_PRODUCERS.
  std::string Name() const override { return "app"; }
  std::vector<Kestravon::Producers::InterfaceInfo> GetInterfaces(bool) override {
    Kestravon::Producers::InterfaceInfo info;
    // Within the system this id appears behind the producer's name, as "app::bus", which is what
    // UseSystem looks for.
    info.id = "bus";
    info.displayName = "Bus";
    info.tlType = "Custom";
    return {info};
  }
  // With no devices listed there is nothing to open, which is why OpenDevice can return a null
  // pointer.
  std::vector<Kestravon::Producers::DeviceInfo> GetDevices(const std::string&, bool) override { return {}; }
  std::unique_ptr<Kestravon::Producers::IDevice> OpenDevice(const std::string&, const std::string&,
                                                            Kestravon::Producers::DeviceAccess) override {
    return nullptr;
  }
  std::vector<Kestravon::ActionCommandResult> SendActionCommand(const std::string&,
                                                                const Kestravon::Producers::ActionCommandRequest&,
                                                                uint32_t) override {
    // An empty result means that no device answered; UseSystem relies on it when it expects a
    // count of 0.
    return {};
  }
  // The listener is not kept, so this producer reports no arrivals or removals.
  void SetListener(Kestravon::Producers::IProducerListener*) override {}
  void Shutdown() override {}
};

// The records and interfaces a producer exchanges with the library.
class AppDevice : public Kestravon::Producers::IDevice,
                  public Kestravon::Producers::IStream,
                  public Kestravon::Producers::IFrameSink,
                  public Kestravon::Producers::IDeviceEventListener,
                  public Kestravon::Producers::IProducerListener {
 public:
  // Hands out the same description that the node map checks load. Most other members are empty,
  // because this class has to be complete and linkable but does not stream.
  Kestravon::Producers::DeviceXml GetXml() override { return {"Device.xml", kXml, false}; }
  void ReadMemory(uint64_t, void*, uint64_t) override {}
  void WriteMemory(uint64_t, const void*, uint64_t) override {}
  uint32_t GetStreamCount() override { return 0; }
  std::unique_ptr<Kestravon::Producers::IStream> OpenStream(uint32_t) override { return nullptr; }
  void SetEventListener(Kestravon::Producers::IDeviceEventListener*) override {}
  uint64_t PayloadSize() override { return buffer_.size; }
  void Start(IFrameSink&) override {}
  void Stop() override {}
  // Returns the address of the one member buffer on every call. The device keeps ownership, so the
  // pointer is valid only while the device exists and must not be deleted.
  Kestravon::Producers::Buffer* AcquireBuffer() override { return &buffer_; }
  // Keeps just the frame id, read through the pointer, so that UseProducerRecords can see that the
  // record arrived intact.
  void Deliver(Kestravon::Producers::Buffer* buffer) override { delivered_ = buffer->info.frameId; }
  void Discard(Kestravon::Producers::Buffer*) override {}
  void FrameLost() override {}
  void OnDeviceEvent(const Kestravon::Producers::DeviceEventData& event) override { eventId_ = event.eventId; }
  void OnDeviceArrival(const std::string&, const Kestravon::Producers::DeviceInfo&) override {}
  void OnDeviceRemoval(const std::string&, const Kestravon::Producers::DeviceInfo&) override {}

  // Both start at 0, so the nonzero ids sent by UseProducerRecords cannot match by chance.
  uint64_t delivered_ = 0;
  uint64_t eventId_ = 0;

 private:
  Kestravon::Producers::Buffer buffer_;
};

// Plays both sides of the exchange on one AppDevice without a system: it fills the acquired
// buffer, delivers it, and then reports an event. The ids 7 and 9 differ, so a mix-up of the two
// would be noticed.
void UseProducerRecords() {
  AppDevice device;
  Kestravon::Producers::Buffer* buffer = device.AcquireBuffer();
  // Resets the whole record before the id is set, since the buffer is reused between calls.
  buffer->info = Kestravon::Producers::FrameInfo{};
  buffer->info.frameId = 7;
  device.Deliver(buffer);
  Kestravon::Producers::DeviceEventData event;
  event.eventId = 9;
  device.OnDeviceEvent(event);
  Require(device.delivered_ == 7 && device.eventId_ == 9 && device.GetXml().fileName == "Device.xml",
          "producer records");
}

// This handler and the three after it do nothing when called. They show that an application can
// derive from the event classes and override their functions, for which the library has to export
// what the compiler needs of each base.
class AppLoggingEvent : public Kestravon::LoggingEvent {
 public:
  void OnLogEvent(Kestravon::LoggingEventDataPtr) override {}
};
class AppImageEvent : public Kestravon::ImageEvent {
 public:
  void OnImageEvent(Kestravon::ImagePtr) override {}
};
class AppDeviceEvent : public Kestravon::DeviceEvent {
 public:
  void OnDeviceEvent(Kestravon::GenICam::gcstring) override {}
};
class AppInterfaceEvent : public Kestravon::InterfaceEvent {
 public:
  void OnDeviceArrival(uint64_t) override {}
  void OnDeviceRemoval(uint64_t) override {}
};

// Runs the native system with the application's producer in place. The order matters: register the
// producer, open the system, release everything taken from it, and only then unregister the
// producer.
void UseSystem() {
  // The factory creates a new AppProducer each time it is called and gives up ownership of it.
  Kestravon::Producers::RegisterProducer("app", [] { return std::make_unique<AppProducer>(); });
  // The two are "virtual" and "app", from the variable that main sets before calling any of these
  // functions.
  Require(Kestravon::Producers::GetSelectedProducers().size() == 2, "KESTRAVON_PRODUCERS selects two producers");
  {
    // The enclosing block ends the lifetime of the system pointer and the interface list before
    // UnregisterProducer is called, so neither still refers to the producer then.
    Kestravon::SystemPtr system = Kestravon::System::GetInstance();
    Kestravon::InterfaceList interfaces = system->GetInterfaces();
    bool found = false;
    // Other producers may add interfaces of their own, so the list is searched for this one
    // instead of being compared as a whole.
    for (const Kestravon::InterfacePtr& iface : interfaces) found = found || iface->GetID() == "app::bus";
    Require(found, "the system loads the application's producer");
    // Every camera found (the built-in virtual ones once they are built).
    for (const Kestravon::CameraPtr& camera : system->GetCameras()) {
      // The node map is examined between Init and DeInit. With no camera present the loop body is
      // skipped and nothing fails.
      camera->Init();
      Require(camera->IsInitialized() && camera->GetNodeMap().GetNumNodes() > 0, "a camera and its node map");
      camera->DeInit();
    }
    // Both handlers are registered by reference and live on the stack, so they are unregistered
    // before this block ends.
    AppLoggingEvent logging;
    AppInterfaceEvent arrival;
    system->RegisterLoggingEvent(logging);
    system->RegisterInterfaceEvent(arrival);
    system->SetLoggingEventPriorityLevel(Kestravon::LOG_LEVEL_ERROR);
    Require(system->GetLoggingEventPriorityLevel() == Kestravon::LOG_LEVEL_ERROR, "the logging level");
    // Goes in as 1, the room in results, and comes back as the number of answers. Starting from 1
    // means that a call which leaves it untouched fails the check.
    uint32_t answers = 1;
    Kestravon::ActionCommandResult results[1];
    system->SendActionCommand(1, 1, 1, 0, &answers, results);
    Require(answers == 0, "no device answers an action command");
    Require(system->GetLibraryVersion().major >= 1, "the library version");
    system->UnregisterInterfaceEvent(arrival);
    system->UnregisterLoggingEvent(logging);
  }
  // Returns true only if the producer could be removed, and by now the block above has let go of
  // the system.
  Require(Kestravon::Producers::UnregisterProducer("app"), "the producer unregisters");

  AppImageEvent image;
  AppDeviceEvent device;
  // The payload {1, 2} has two elements, which is the size expected on the next line.
  device.SetEventData(5, "Event", {1, 2});
  Require(device.GetDeviceEventId() == 5 && device.GetEventPayloadDataSize() == 2, "a device event's data");
  // This handler was not registered anywhere, so the call has to cope with having nothing to undo.
  image.UnregisterFromAll();
  const Kestravon::LoggingEventData record("Kestravon", Kestravon::LOG_LEVEL_ERROR, "text", "main");
  // The name is expected without the LOG_LEVEL_ prefix of the enumerator.
  Require(std::string(record.GetPriorityName()) == "ERROR", "a log record");
}

// Covers the parts that need neither a system nor a device: error texts, the exception type, code
// page conversion and strings.
void UseNativeCore() {
  Require(std::string(Kestravon::GetErrorName(Kestravon::KESTRAVON_ERR_TIMEOUT)) == "KESTRAVON_ERR_TIMEOUT" &&
              std::string(Kestravon::GetErrorDescription(Kestravon::KESTRAVON_ERR_TIMEOUT)) == "Timeout",
          "error names and descriptions");
  const Kestravon::Exception e(1, "file", "function", "message", Kestravon::KESTRAVON_ERR_ERROR);
  // Both build dates are compared as text through std::string; comparing the raw pointers would
  // only compare addresses.
  Require(std::string(e.GetErrorMessage()) == "message" && std::string(Kestravon::GetBuildDate()) == e.GetBuildDate(),
          "a native exception");
  // The byte E9 becomes two bytes of UTF-8 and has to come back as the same single byte. Byte 80
  // tells the code page from Latin-1: here it is the euro sign, there a control character.
  Require(Kestravon::CodePage::Utf8ToAnsi(Kestravon::CodePage::AnsiToUtf8("\xE9")) == "\xE9" &&
              Kestravon::CodePage::AnsiToCodePoint(0x80) == U'\u20AC',
          "the code page");
  // The explicit length is what keeps the text whole. Measured up to the first NUL, it would have
  // a length of 1.
  Kestravon::GenICam::gcstring text("a\0b", 3);
  Require(text.size() == 3, "a gcstring keeps embedded NULs");
}

// --- the object layer ------------------------------------------------------

class ObjectMemoryPort : public NG::IntPtrPort {
 public:
  // The same arrangement as in NativeMemoryPort: zeros at first, indexed directly by register
  // address, with no check of the range.
  std::vector<uint8_t> memory = std::vector<uint8_t>(256);
  void Read(void* buffer, int64_t address, int64_t length) override {
    std::memcpy(buffer, memory.data() + address, static_cast<size_t>(length));
  }
  // Overriding Read and Write hides any other overloads of these names in the base class; the
  // using declarations below make them visible again.
  void Write(const void* buffer, int64_t address, int64_t length) override {
    std::memcpy(memory.data() + address, buffer, static_cast<size_t>(length));
  }
  using IntPtrPort::Read;
  using IntPtrPort::Write;
};

class ObjectArrayPort : public NG::ArrayPort {
 public:
  std::vector<uint8_t> memory = std::vector<uint8_t>(256);
  // There is no length argument: the size of the vector says how much to read, so the caller has
  // to size it beforehand.
  void Read(int64_t address, std::vector<uint8_t>& buffer) override {
    std::memcpy(buffer.data(), memory.data() + address, buffer.size());
  }
  void Write(int64_t address, const std::vector<uint8_t>& buffer) override {
    std::memcpy(memory.data() + address, buffer.data(), buffer.size());
  }
  using ArrayPort::Read;
  using ArrayPort::Write;
};

// Looks up a node and casts it to the wrapper class expected for it. A null result throws, so
// callers can use the returned pointer without testing it. T may also be a base class, as when
// Width is fetched once as IntReg and once as Node.
template <class T>
std::shared_ptr<T> NodeAs(const NG::NodeMap& map, const std::string& name) {
  std::shared_ptr<T> node = std::dynamic_pointer_cast<T>(map[name]);
  Require(node != nullptr, "node " + name + " has its wrapper class");
  return node;
}

// Repeats the checks of the native engine on the wrapper classes, with the same description and a
// port derived from the wrapper's own port class. The map is held by a shared pointer because the
// adapters further down take it in that form.
void UseNodeLayer() {
  auto map = std::make_shared<NG::NodeMap>();
  map->LoadXMLFromString(kXml);
  auto port = std::make_shared<ObjectMemoryPort>();
  map->Connect(port, "Device");
  auto arrayPort = std::make_shared<ObjectArrayPort>();
  // This port is not connected to the map; creating it and asking for its handle is enough to use
  // the class.
  Require(arrayPort->Handle() != nullptr, "an array port has a native handle");

  auto width = NodeAs<NG::IntReg>(*map, "Width");
  int updates = 0;
  // Kept in a variable so that the same handler can be removed again below. It holds a reference
  // to updates, which is local to this function.
  const NG::NodeEventHandler handler([&](std::shared_ptr<NG::INode>) { ++updates; });
  width->Updated() += handler;
  *width = 320;
  // Any number of notifications above zero will do, unlike in the native check, which expects
  // exactly one.
  Require(width->Value() == 320 && updates > 0, "an IntReg and its Updated event");
  width->Updated() -= handler;

  auto gain = NodeAs<NG::Integer>(*map, "Gain");
  try {
    // Gain has a maximum of 10, so 100 has to be refused.
    gain->Value(100);
    // Reached only if the value was accepted. The std::runtime_error thrown here is not a
    // KestravonException, so the handler below does not swallow it and the failure gets to main.
    Require(false, "a value out of range is refused");
  } catch (const KestravonNET::KestravonException& e) {
    Require(e.ErrorCode() == KestravonNET::Error::GENICAM_ERR_OUT_OF_RANGE, "the refusal carries its code");
  }
  Require(NodeAs<NG::Float>(*map, "Rate")->Unit() == "Hz", "a Float");
  NodeAs<NG::FloatReg>(*map, "Exposure")->Value(2.0);
  NodeAs<NG::BoolNode>(*map, "Enable")->Value(true);
  Require(NodeAs<NG::StringNode>(*map, "Note")->Value() == "note", "a String");
  // Three characters fit the 8 bytes that Label has in the description.
  NodeAs<NG::StringReg>(*map, "Label")->Value("abc");
  NodeAs<NG::Command>(*map, "Start")->Execute();
  auto mode = NodeAs<NG::Enumeration>(*map, "Mode");
  // Set by name and checked by number below: "On" has the value 1 in the description. The value
  // travels through ModeReg in the port's memory.
  mode->Value(NG::EnumValue("On"));
  std::shared_ptr<NG::EnumEntry> on = std::dynamic_pointer_cast<NG::EnumEntry>(mode->GetEntryByName("On"));
  Require(mode->Value().Int() == 1 && on != nullptr && on->Symbolic() == "On", "an Enumeration and its entries");
  // Matches the length of 4 that the description gives Block.
  std::vector<uint8_t> block(4);
  NodeAs<NG::Register>(*map, "Block")->Read(block);
  Require(NodeAs<NG::Category>(*map, "Root")->Features().size() == 2, "a Category");
  Require(NodeAs<NG::PortNode>(*map, "Device")->AccessMode() != NG::AccessMode::NI, "a PortNode");

  std::shared_ptr<NG::Node> node = NodeAs<NG::Node>(*map, "Width");
  const std::map<std::string, NG::Property> properties = node->Properties();
  // The native number 4 has to map to the wrapper's RW.
  Require(!properties.empty() && NG::ToAccessMode(4) == NG::AccessMode::RW, "properties, enumerations");
  // The text joins the attributes MajorVersion, MinorVersion and SubMinorVersion, which are 2, 3
  // and 4.
  Require(map->DeviceVersion().ToString() == "2.3.4" && map->ModelName() == "Model", "the map's device information");
  const NG::IDeviceInfo& info = *map;
  const NG::INodeMap& dictionary = *map;
  // The dictionary is keyed by qualified name, so the key is taken from the node instead of being
  // written out.
  Require(info.VendorName() == "Vendor" && dictionary.ContainsKey(node->QualifiedName()), "the map's interfaces");
  int entries = 0;
  // Each entry with a node adds 1, so the sum equals Count() only if the iteration visits the
  // whole map and finds no null pointer.
  for (const auto& entry : *map) entries += entry.second != nullptr;
  Require(entries == map->Count(), "the map enumerates its nodes");

  // The adapters over the map: buffers and messages that are no chunk data
  // or event are told apart or refused.
  std::vector<uint8_t> buffer(16);
  auto gevChunks = std::make_shared<NG::GEVChunkAdapter>(map);
  auto iidcChunks = std::make_shared<NG::IIDCChunkAdapter>(map);
  // Sixteen zero bytes are no chunk layout, and the check has to say so without throwing.
  Require(!gevChunks->CheckChunkLayout(buffer.data(), static_cast<int32_t>(buffer.size())), "a chunk adapter");
  iidcChunks->DetachNodeMap();
  auto gevEvents = std::make_shared<NG::GEVEventAdapter>(map);
  auto iidcEvents = std::make_shared<NG::IIDCEventAdapter>(map);
  // Both adapters are converted to the shared base type first, because an initializer list needs
  // elements of one type.
  for (const std::shared_ptr<NG::EventAdapter>& events :
       {std::shared_ptr<NG::EventAdapter>(gevEvents), std::shared_ptr<NG::EventAdapter>(iidcEvents)}) {
    try {
      // A normal return and a KestravonException are both accepted for a message that holds no
      // event.
      events->DeliverMessage(buffer);
    } catch (const KestravonNET::KestravonException&) {
    }
  }
  auto chunkPort = std::make_shared<NG::ChunkPort>();
  auto eventPort = std::make_shared<NG::EventPort>();
  // Nothing is attached to either port, and detaching must still be possible.
  chunkPort->DetachChunk();
  eventPort->DetachEvent();
  // Comes last, because the nodes and adapters above all work on this map.
  map->Dispose();
}

// Checks the support classes of the object layer, which need no camera, system or node map.
void UseRuntime() {
  struct Counter {
    int calls = 0;
    void Add(int n) { calls += n; }
  };
  auto counter = std::make_shared<Counter>();
  RT::Event<void(int)> event;
  const RT::Delegate<void(int)> add(counter, &Counter::Add);
  event += add;
  event.Invoke(2);
  // Removes the handler through a second delegate, made from the same object and method, so
  // removal has to go by equality and not by identity. Invoke(2) brings the count to 2 and
  // Invoke(3) must reach nobody; a failed removal would leave 5.
  event -= RT::Delegate<void(int)>(counter, &Counter::Add);
  event.Invoke(3);
  Require(counter->calls == 2, "a delegate compares equal to one made alike");

  try {
    throw RT::ArgumentException("bad", "name");
  } catch (const RT::Exception& e) {
    // The message is joined with the name of the parameter, so the two constructor arguments
    // appear in one text.
    Require(e.Message() == "bad (Parameter 'name')", "a runtime exception");
  }
  // All are held through the base class, so the loop below knows their real types only at run
  // time.
  const std::vector<std::shared_ptr<RT::Exception>> thrown = {
      std::make_shared<RT::NullReferenceException>(),
      std::make_shared<RT::InvalidOperationException>(),
      std::make_shared<RT::InvalidCastException>(),
      std::make_shared<RT::NotSupportedException>(),
      std::make_shared<RT::NotImplementedException>(),
      std::make_shared<RT::IndexOutOfRangeException>(),
      std::make_shared<RT::FormatException>(),
      std::make_shared<RT::KeyNotFoundException>(),
      std::make_shared<RT::ObjectDisposedException>(),
      std::make_shared<RT::DuplicateKeyException>(),
      std::make_shared<KestravonNET::Base::ArgumentException>(),
      std::make_shared<KestravonNET::Base::OutOfRangeException>(),
      std::make_shared<KestravonNET::Base::PropertyException>(),
      std::make_shared<KestravonNET::Base::RuntimeException>(),
      std::make_shared<KestravonNET::Base::LogicalErrorException>(),
      std::make_shared<KestravonNET::Base::AccessException>(),
      std::make_shared<KestravonNET::Base::TimeoutException>(),
      std::make_shared<KestravonNET::Base::DynamicCastException>(),
      std::make_shared<KestravonNET::Base::GenericException>(),
      std::make_shared<KestravonNET::KestravonException>()};
  for (const auto& exception : thrown) {
    try {
      // Has to throw the object as its real type. A copy cut down to the base class would report
      // another TypeName and fail the comparison.
      exception->Rethrow();
    } catch (const RT::Exception& caught) {
      Require(caught.TypeName() == exception->TypeName() && !caught.Message().empty(), "rethrown " + caught.TypeName());
    }
  }
  RT::ExceptionData data;
  data.Add("key", 1);
  // Parsing has to ignore surrounding blanks and the case of letters, while the text produced for
  // a bool starts with a capital.
  Require(
      data.Count() == 1 && RT::ParseInt32(" 12 ") == 12 && RT::ParseBoolean("TRUE") && RT::ToString(false) == "False",
      "exception data and parsing");
  const RT::StackTrace trace = RT::StackTrace::Capture();
  const std::vector<RT::StackFrame> frames = trace.GetFrames();
  // The list of frames and the count are two ways to the same trace and have to agree.
  Require(trace.FrameCount() > 0 && frames.size() == static_cast<size_t>(trace.FrameCount()), "a stack trace");
  Require(RT::LocalNow().time_since_epoch().count() > 0, "local time");
  RT::Trace::WriteLine("package test: trace line");
}

class ObjectLoggingEvent : public KestravonNET::ManagedLoggingEvent {
 public:
  void OnLogEvent(std::shared_ptr<KestravonNET::ManagedLoggingEventData> data) override {
    // Counts only the message that UseObjects sends, so records logged by the library itself do
    // not disturb the expected total of 1.
    if (data->Message() == "package test") ++records;
  }
  int records = 0;
};

// These three override nothing, and since objects of them are created below, the managed event
// classes have to be usable as they are.
class ObjectImageEvent : public KestravonNET::ManagedImageEvent {};
class ObjectDeviceEvent : public KestravonNET::ManagedDeviceEvent {};
class ObjectInterfaceEvent : public KestravonNET::ManagedInterfaceEvent {};

// Interfaces, cameras with their typed and transport-layer features, and events.
void UseCameraObjects(KestravonNET::ManagedSystem& system) {
  // Unlike the native handlers, these are passed as shared pointers. Each one is still
  // unregistered explicitly before the object it was registered with is finished.
  auto arrival = std::make_shared<ObjectInterfaceEvent>();
  system.RegisterInterfaceEvent(arrival);
  for (const auto& iface : system.GetInterfaces())
    Require(iface->TLInterface() && iface->TLInterface()->InterfaceID(), "an interface and its features");
  for (const std::shared_ptr<KestravonNET::IManagedCamera>& camera : system.GetCameras()) {
    // The transport-layer features are read before Init, so they must be available on a camera
    // that has not been initialized.
    Require(camera->TLDevice()->DeviceID() && camera->TLStream()->StreamID(), "a camera's transport-layer features");
    camera->Init();
    auto images = std::make_shared<ObjectImageEvent>();
    auto events = std::make_shared<ObjectDeviceEvent>();
    camera->RegisterEvent(images);
    // Registered for one named event, while the image handler needs no name.
    camera->RegisterEvent(events, "EventExposureEnd");
    // GevSCPDirection is expected to be null on the cameras found here, so asking for a feature a
    // camera lacks must not throw.
    Require(camera->GetNodeMap()->Count() > 0 && camera->GevSCPDirection() == nullptr, "a camera's typed features");
    // Both handlers go before DeInit, and Dispose comes last because it ends the use of the camera
    // object.
    camera->UnregisterEvent(images);
    camera->UnregisterEvent(events);
    camera->DeInit();
    camera->Dispose();
  }
  system.UnregisterInterfaceEvent(arrival);
  // Pins the number, so a change to the value of this enumerator shows up here.
  Require(static_cast<int32_t>(KestravonNET::StreamTypeEnum::NUMSTREAMTYPE) == 11, "the transport-layer value sets");
  KestravonNET::ManagedInterface unbound;
  Require(unbound.GetNativeInterfacePtr() == nullptr, "an interface object without a handle");
}

// Goes through the managed layer from the system to images and option records. The system is
// disposed of before the image part begins, so what follows must work without it.
void UseObjects() {
  auto system = std::make_shared<KestravonNET::ManagedSystem>();
  // The same object seen through its interface; calls through either pointer reach one system.
  const std::shared_ptr<KestravonNET::IManagedSystem> managed = system;
  Require(managed->GetLibraryVersion()->major() >= 1, "the managed system");
  Require(managed->SendActionCommand(1, 1, 1).empty(), "no device answers an action command");
  auto logging = std::make_shared<ObjectLoggingEvent>();
  system->RegisterLoggingEvent(logging);
  KestravonNET::ManagedLogger::Instance().log(KestravonNET::ManagedLoggingLevel::LOG_LEVEL_INFO,
                                              KestravonNET::ManagedLogType::KESTRAVONNET, "package test");
  // The count is read as soon as log returns, so the record has to be delivered by then, and
  // exactly once.
  Require(logging->records == 1, "a log record reaches the subscriber");
  // Unregistered before the cameras are used, so what they log does not reach this handler.
  system->UnregisterLoggingEvent(logging);
  UseCameraObjects(*system);
  system->Dispose();

  // Wraps a native image created directly, with no camera or system involved.
  auto image = std::make_shared<KestravonNET::ManagedImage>(
      Kestravon::Image::Create(16, 8, 0, 0, Kestravon::PixelFormatEnums::Mono8));
  const std::shared_ptr<KestravonNET::IManagedImage> managedImage = image;
  Require(managedImage->Width() == 16 && managedImage->Height() == 8, "a managed image");
  auto statistics = std::make_shared<KestravonNET::ManagedImageStatistics>();
  image->CalculateStatistics(statistics);
  Require(image->ChunkData() != nullptr && image->bitmap()->Width() == 16, "chunk data, statistics, bitmap views");
  // Gray8 takes one byte for each pixel, so 4 x 2 pixels need 8 bytes, in rows of 4; these are the
  // last two arguments of Create.
  const std::vector<uint8_t> pixels(8, 7);
  const auto source = KestravonNET::Media::BitmapSource::Create(4, 2, 96, 96, KestravonNET::Media::PixelFormats::Gray8,
                                                                pixels.data(), 8, 4);
  const KestravonNET::Media::WriteableBitmap writeable(4, 2, 96, 96, KestravonNET::Media::PixelFormats::Gray8);
  Require(source->PixelWidth() == 4 && writeable.PixelWidth() == 4, "the media bitmaps");

  const KestravonNET::ActionCommandResult result;
  const KestravonNET::LibraryVersion version;
  // Records made by default have to start at zero.
  Require(result.DeviceAddress() == 0 && version.major() == 0, "object records");

  Kestravon::PNGOption png;
  // The managed record is the source and the native one is filled in. The calls that follow do the
  // same for the other pairs of types, so each overload has to be exported.
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::PngOption>(), png);
  Kestravon::PPMOption ppm;
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::PpmOption>(), ppm);
  Kestravon::PGMOption pgm;
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::PgmOption>(), pgm);
  Kestravon::TIFFOption tiff;
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::TiffOption>(), tiff);
  Kestravon::JPEGOption jpeg;
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::JpegOption>(), jpeg);
  Kestravon::JPG2Option jpg2;
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::Jpg2Option>(), jpg2);
  Kestravon::BMPOption bmp;
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::BmpOption>(), bmp);
  Kestravon::Video::AVIOption avi;
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::AviOption>(), avi);
  Kestravon::Video::MJPGOption mjpg;
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::MJPGOption>(), mjpg);
  Kestravon::Video::H264Option h264;
  KestravonNET::Translate::ToNative(std::make_shared<KestravonNET::H264Option>(), h264);
  // Two results stand for all the translations: a default PngOption has to arrive as level 6 and a
  // default PpmOption as binary.
  Require(png.compressionLevel == 6 && ppm.binaryFile, "option records translate to native records");

  // The two bytes are one accented letter in UTF-8. Whatever form the native text has, the way
  // back must give the same two bytes.
  Require(KestravonNET::ToManaged(KestravonNET::ToNative(std::string("\xC3\xA9"))) == "\xC3\xA9" &&
              KestravonNET::StringTools::MarshalString(std::string("a")) == "a",
          "the text helpers");
}

// No result is read here; the calls have to link and return without throwing. The appender must
// accept a null layout and be closed without having logged anything.
void UseLoggingService() {
  CPPLogger::VaskelAppender appender("PackageTest");
  appender.setLayout(nullptr);
  appender.close();
  CPPLogger::Logger::get_logger(CPPLogger::LogType::KESTRAVONNET)
      .log(600, CPPLogger::LogType::KESTRAVONNET, "package test: logging service");
}

}  // namespace

int main() {
  try {
    // The image files are written to the working directory, so it has to be writable.
    const std::filesystem::path folder = std::filesystem::current_path();
    // Set before the first use of the library, because UseSystem expects this choice to be in
    // force. The last argument replaces any value from the caller's environment.
    setenv("KESTRAVON_PRODUCERS", "virtual,app", 1);
    UseNativeCore();
    UseGenApiEngine();
    UseImages(folder);
    UseProducerRecords();
    UseSystem();
    UseRuntime();
    UseNodeLayer();
    UseObjects();
    UseLoggingService();
  } catch (const std::exception& e) {
    // The text is the one given to Require, or the message of whatever other standard exception
    // escaped.
    std::cerr << "package test: " << e.what() << std::endl;
    return 1;
  }
  std::cout << "package test: every public class works from outside the tree" << std::endl;
  return 0;
}
