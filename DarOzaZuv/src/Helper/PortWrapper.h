#pragma once
// A port object over a native port it does not own (what Port::FromHandle
// returns). Each operation finds the native port behind the handle anew.

#include <KestravonNET/GenApi/Port.h>

namespace KestravonNET::GenApi::Helper {

class PortWrapper final : public Port {
 public:
  explicit PortWrapper(NativeHandle handle) : Port(handle) {}

  GenApi::AccessMode AccessMode() const override;
  void Read(void* buffer, int64_t address, int64_t length) override;
  void Write(const void* buffer, int64_t address, int64_t length) override;
  // An empty array: ArgumentException "Invalid buffer" (parameter "buffer").
  void Read(int64_t address, std::vector<uint8_t>& buffer) override;
  void Write(int64_t address, const std::vector<uint8_t>& buffer) override;
};

}  // namespace KestravonNET::GenApi::Helper
