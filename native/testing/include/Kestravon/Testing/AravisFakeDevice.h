#pragma once
// Aravis's in-process fake camera, for tests and benchmarks that set our engine
// beside Aravis's on the same device: the device, its description file, Aravis's
// own node map over it, and a port that reads and writes the device's memory.
// Opening disables every Aravis interface but "Fake", so nothing touches the
// network. Aravis objects are used from one thread at a time.

#include <Kestravon/GenApi/IPort.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _ArvDevice ArvDevice;
typedef struct _ArvGc ArvGc;

namespace Kestravon::Testing {

class AravisFakeDevice {
 public:
  // Opens "Fake_1". Null when it cannot be opened; Reason then says why.
  static std::unique_ptr<AravisFakeDevice> Open(std::string& Reason);
  ~AravisFakeDevice();
  AravisFakeDevice(const AravisFakeDevice&) = delete;
  AravisFakeDevice& operator=(const AravisFakeDevice&) = delete;

  // The description file exactly as the device hands it out (UTF-8 bytes).
  const std::string& Xml() const { return xml_; }
  ArvDevice* Device() const { return device_; }
  // Aravis's engine over this device, register cache off.
  ArvGc* Genicam() const;

  // Raw access to the device's register memory (64 KiB from address 0); throw
  // Kestravon::Exception: GENICAM_ERR_INVALID_ARGUMENT for a negative length
  // or bytes outside that memory, GENICAM_ERR_RUN_TIME with Aravis's message
  // when Aravis refuses.
  void ReadMemory(void* pBuffer, int64_t Address, int64_t Length) const;
  void WriteMemory(const void* pBuffer, int64_t Address, int64_t Length) const;

 private:
  explicit AravisFakeDevice(ArvDevice* device);
  ArvDevice* device_ = nullptr;
  std::string xml_;
};

// A read-write port over the device's memory.
class AravisPort : public virtual GenApi::IPort {
 public:
  explicit AravisPort(const AravisFakeDevice& Device) : device_(Device) {}
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
  void Read(void* pBuffer, int64_t Address, int64_t Length) override { device_.ReadMemory(pBuffer, Address, Length); }
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override {
    device_.WriteMemory(pBuffer, Address, Length);
  }

 private:
  const AravisFakeDevice& device_;
};

}  // namespace Kestravon::Testing
