#pragma once
// A camera behind a transport-layer interface.
//
// A camera object stands for one device of an interface for as long as the
// device is there: every enumeration hands out the same object, and handles
// to it stay usable after the device leaves (IsValid then turns false and
// operations that need the device fail with KESTRAVON_ERR_NOT_AVAILABLE).
//
// Life cycle: Init opens the device and builds its node map from the
// description file the device provides; BeginAcquisition allocates the stream
// buffers, starts the stream and executes the device's AcquisitionStart;
// GetNextImage hands out filled buffers as images (zero copy: Release, or the
// last handle to the image, gives the buffer back); EndAcquisition and DeInit
// undo the rest. An image stays valid after EndAcquisition and DeInit.
//
// Events: image events receive every new image on the camera's acquisition
// thread (as long as one is registered, images go to the events instead of
// GetNextImage); device events receive the device's GenICam events, all of
// them or those of one name (the node map's Event<Name> node).
//
// Operations on one camera may come from several threads; GetNextImage blocks
// only its caller, and EndAcquisition, DeInit or the device leaving wake it.

#include <Kestravon/BasePtr.h>
#include <Kestravon/Event.h>
#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/Types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kestravon {

namespace GenApi {
struct INodeMap;
}

namespace Detail {
struct CameraState;
struct CameraAccess;
}  // namespace Detail

// A GetNextImage timeout that never runs out.
inline constexpr uint64_t EVENT_TIMEOUT_INFINITE = ~uint64_t{0};

class KESTRAVON_API CameraBase {
 public:
  virtual ~CameraBase();
  CameraBase(const CameraBase&) = delete;
  CameraBase& operator=(const CameraBase&) = delete;

  // Opens the device (with the access the transport-layer GevCCP chooses,
  // exclusive by default) and connects its node map. Does nothing when the
  // camera is initialised already.
  void Init();
  // Ends acquisition if it runs and closes the device. The node map's nodes
  // stay valid objects; their device accesses fail until the next Init.
  void DeInit();
  bool IsInitialized() const;
  // False once the device has left its interface or its system has gone.
  bool IsValid() const;

  // The device's own node map; KESTRAVON_ERR_NOT_INITIALIZED before Init.
  GenApi::INodeMap& GetNodeMap() const;
  // The transport-layer device and stream (index 0) node maps, available
  // from the camera's first enumeration on until its system shuts down
  // (KESTRAVON_ERR_NOT_AVAILABLE from then on; maps handed out earlier stay
  // valid objects while the camera object lives).
  GenApi::INodeMap& GetTLDeviceNodeMap() const;
  GenApi::INodeMap& GetTLStreamNodeMap() const;
  // RW when the device may be written (or is open for writing), RO when it
  // is open read-only or others hold it, NA once it has gone.
  GenApi::EAccessMode GetAccessMode() const;

  // Raw register access through the device's port. These forms trust the
  // caller that pBuffer holds iSize bytes. KESTRAVON_ERR_NOT_INITIALIZED
  // before Init; an unmapped address fails with the device's code.
  void ReadPort(uint64_t iAddress, void* pBuffer, size_t iSize);
  void WritePort(uint64_t iAddress, const void* pBuffer, size_t iSize);

  // KESTRAVON_ERR_NOT_INITIALIZED before Init, KESTRAVON_ERR_BUSY while
  // acquisition runs already.
  void BeginAcquisition();
  // KESTRAVON_ERR_NOT_AVAILABLE when acquisition does not run.
  void EndAcquisition();
  bool IsStreaming() const;
  // The next image of a stream, waiting at most grabTimeout milliseconds:
  // KESTRAVON_ERR_TIMEOUT when none came, KESTRAVON_ERR_NOT_AVAILABLE when
  // acquisition does not run or the device left, KESTRAVON_ERR_ABORT when
  // acquisition ended during the wait, KESTRAVON_ERR_INVALID_PARAMETER for
  // a stream the device does not have.
  ImagePtr GetNextImage(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE, uint64_t streamID = 0);

  // The device's serial number, or its transport-layer ID when it has none.
  GenICam::gcstring GetUniqueID() const;
  // The device's description file as text (read from the device once).
  GenICam::gcstring GetGuiXml();

  // Image and device events; other kinds fail with KESTRAVON_ERR_INVALID_PARAMETER.
  void RegisterEvent(Event& event);
  // A device event that receives only the events of this name.
  void RegisterEvent(Event& event, const GenICam::gcstring& eventName);
  void UnregisterEvent(Event& event);

  // The largest packet the path to the device carries (0 for transports
  // without packets); KESTRAVON_ERR_NOT_INITIALIZED before Init.
  uint32_t DiscoverMaxPacketSize();

 protected:
  explicit CameraBase(std::shared_ptr<Detail::CameraState> state);

 private:
  friend struct Detail::CameraAccess;
  std::shared_ptr<Detail::CameraState> state_;
};

// The object a CameraPtr refers to.
class KESTRAVON_API Camera final : public CameraBase {
 private:
  friend struct Detail::CameraAccess;
  explicit Camera(std::shared_ptr<Detail::CameraState> state) : CameraBase(std::move(state)) {}
};

}  // namespace Kestravon
