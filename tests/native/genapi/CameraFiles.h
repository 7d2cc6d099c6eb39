#pragma once
// The real cameras' description files for tests: they lie in
// ../shared/camera-xml beside the source tree (CI has them there; they are
// not part of the repository), or in the folder KESTRAVON_CAMERA_XML_DIR
// names (a worktree has none beside it). And a register space whose every
// byte is a fixed function of its address, so that any engine reads the same.

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/IPort.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kestravon::Testing {

// KESTRAVON_CAMERA_XML_DIR, the folder beside the source tree, comes from the
// build (tests/native/Tests.cmake, tests/aravis/Tests.cmake).
inline std::filesystem::path CameraXmlFolder() {
  const char* folder = std::getenv("KESTRAVON_CAMERA_XML_DIR");
  if (folder != nullptr && *folder != '\0') return folder;
  return std::filesystem::path(KESTRAVON_CAMERA_XML_DIR).lexically_normal();
}

struct CameraFile {
  std::string name;
  std::string bytes;
};

// Every .xml file of the folder, by name; none when the folder is absent.
inline std::vector<CameraFile> CameraFiles() {
  std::vector<CameraFile> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(CameraXmlFolder(), error)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().filename().string(),
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  std::sort(files.begin(), files.end(), [](const CameraFile& a, const CameraFile& b) { return a.name < b.name; });
  return files;
}

// The byte at an address of the pattern memory.
inline uint8_t PatternByte(uint64_t address) { return static_cast<uint8_t>((address * 0x9D + 0x5B) & 0xFF); }

// A port over the pattern memory of the whole 64-bit address space; writes
// are kept and read back.
class PatternPort : public virtual GenApi::IPort {
 public:
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
  void Read(void* pBuffer, int64_t Address, int64_t Length) override {
    Check(Address, Length);
    auto* out = static_cast<uint8_t*>(pBuffer);
    for (int64_t i = 0; i < Length; ++i) {
      const uint64_t at = static_cast<uint64_t>(Address + i);
      const auto written = written_.find(at);
      out[i] = written != written_.end() ? written->second : PatternByte(at);
    }
  }
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override {
    Check(Address, Length);
    const auto* in = static_cast<const uint8_t*>(pBuffer);
    for (int64_t i = 0; i < Length; ++i) written_[static_cast<uint64_t>(Address + i)] = in[i];
  }

 private:
  static void Check(int64_t address, int64_t length) {
    if (address < 0 || length < 0 || length > INT64_MAX - address)
      KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "[PatternPort] access outside the address space");
  }
  std::unordered_map<uint64_t, uint8_t> written_;
};

}  // namespace Kestravon::Testing
