// Our engine beside Aravis's on the description file of Aravis's fake camera,
// on larger files made from it (its features repeated 8 and 32 times) and on
// the real cameras' files in ../shared/camera-xml beside the source tree, where
// that folder is; and our chunk adapter beside Aravis's chunk parser
// (ChunkParserBench.cpp).
// Each case runs both engines in turn within every round (SideBySide.h).
//   unshare -n sh -c 'ip link set lo up && build/bench/genapi/bench_genapi [rounds [case]]'
// (case: run only the cases whose name contains it).
// Aravis's reads run with its register cache on, its best case; writes with
// range and access checks on, as ours does them.
#include <Kestravon/Testing/RepeatFeatures.h>

#include "ChunkParserBench.h"
#include "SideBySide.h"

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/Testing/AravisFakeDevice.h>

#include <arv.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Kestravon;
using namespace Kestravon::GenApi;
using Kestravon::Testing::AravisFakeDevice;
using SideBySide::Case;

namespace {

// A port over plain memory, filled with the fake camera's registers so that
// every feature reads what it reads on the device.
class MemoryPort final : public virtual IPort {
 public:
  explicit MemoryPort(const AravisFakeDevice& device) : bytes_(ARV_FAKE_CAMERA_MEMORY_SIZE) {
    device.ReadMemory(bytes_.data(), 0, static_cast<int64_t>(bytes_.size()));
  }
  EAccessMode GetAccessMode() const override { return RW; }
  void Read(void* buffer, int64_t address, int64_t length) override {
    Check(address, length);
    std::memcpy(buffer, bytes_.data() + address, static_cast<size_t>(length));
  }
  void Write(const void* buffer, int64_t address, int64_t length) override {
    Check(address, length);
    std::memcpy(bytes_.data() + address, buffer, static_cast<size_t>(length));
  }

 private:
  void Check(int64_t address, int64_t length) const {
    if (address < 0 || length < 0 || static_cast<uint64_t>(address) + static_cast<uint64_t>(length) > bytes_.size())
      KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "[MemoryPort] access outside the memory");
  }
  std::vector<uint8_t> bytes_;
};

template <typename T>
T* Node(NodeMap& map, const char* name) {
  auto* node = dynamic_cast<T*>(map.GetNode(name));
  if (node == nullptr) throw std::runtime_error(std::string("no such node in our map: ") + name);
  return node;
}

ArvGcNode* AravisNode(ArvGc* genicam, const char* name) {
  ArvGcNode* node = arv_gc_get_node(genicam, name);
  if (node == nullptr) throw std::runtime_error(std::string("no such node in Aravis's map: ") + name);
  return node;
}

void Check(GError* error) {
  if (error != nullptr) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("Aravis: " + message);
  }
}

size_t HeapInUse() { return mallinfo2().uordblks; }

void ReportMemory(const std::vector<std::pair<std::string, std::string>>& files, ArvDevice* device) {
  // One load of each first, so that one-time allocations (tables, type
  // registrations) are not counted.
  {
    NodeMap warm;
    warm.LoadXMLFromBuffer(files[0].second.data(), files[0].second.size());
    g_object_unref(arv_gc_new(device, files[0].second.data(), files[0].second.size()));
  }
  std::printf("\n%-12s %8s %14s %14s %10s %10s %8s\n", "file", "nodes", "ours bytes", "Aravis bytes", "ours/node",
              "Aravis/node", "ratio");
  for (const auto& [label, xml] : files) {
    const size_t before = HeapInUse();
    auto map = std::make_unique<NodeMap>();
    map->LoadXMLFromBuffer(xml.data(), xml.size());
    const size_t ours = HeapInUse() - before;
    const uint32_t nodes = map->GetNumNodes();
    map.reset();
    const size_t aravisBefore = HeapInUse();
    ArvGc* genicam = arv_gc_new(device, xml.data(), xml.size());
    const size_t aravis = HeapInUse() - aravisBefore;
    g_object_unref(genicam);
    std::printf("%-12s %8u %14zu %14zu %10.0f %10.0f %8.3f\n", label.c_str(), nodes, ours, aravis, double(ours) / nodes,
                double(aravis) / nodes, double(ours) / double(aravis));
  }
  std::printf("(heap bytes held by the built map, per node of our map, enumeration entries included)\n\n");
}

// The real cameras' description files, by name; none where the folder is
// absent. KESTRAVON_CAMERA_XML_DIR names another folder (a worktree has none
// beside it).
std::filesystem::path CameraFolder() {
  const char* folder = std::getenv("KESTRAVON_CAMERA_XML_DIR");
  return folder != nullptr && *folder != '\0' ? folder : KESTRAVON_CAMERA_XML_DIR;
}

std::vector<std::pair<std::string, std::string>> CameraFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  const std::filesystem::path folder = CameraFolder();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

int Run(int rounds, const std::string& only) {
  std::string reason;
  auto device = AravisFakeDevice::Open(reason);
  if (device == nullptr) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  const std::string& base = device->Xml();
  const std::vector<std::pair<std::string, std::string>> files = {
      {"fake", base}, {"fake x8", Testing::RepeatFeatures(base, 8)}, {"fake x32", Testing::RepeatFeatures(base, 32)}};

  ReportMemory(files, device->Device());

  std::vector<Case> cases;
  const auto cameraFiles = CameraFiles();
  std::vector<std::pair<std::string, std::string>> loaded = files;
  for (const auto& file : cameraFiles) {
    // Only what both engines load is compared.
    NodeMap probe;
    ArvGc* genicam = arv_gc_new(device->Device(), file.second.data(), file.second.size());
    const bool aravisLoads =
        genicam != nullptr && arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam)) != nullptr;
    if (genicam != nullptr) g_object_unref(genicam);
    try {
      probe.LoadXMLFromBuffer(file.second.data(), file.second.size());
    } catch (const Kestravon::Exception& e) {
      std::printf("%s: we do not load it: %s\n", file.first.c_str(), e.GetErrorMessage());
      continue;
    }
    if (!aravisLoads) {
      std::printf("%s: Aravis does not load it\n", file.first.c_str());
      continue;
    }
    loaded.push_back(file);
  }
  if (cameraFiles.empty()) std::printf("no camera files in %s\n", CameraFolder().c_str());
  for (const auto& [label, xml] : loaded) {
    const std::string* text = &xml;
    cases.push_back({"build map from XML (" + label + ")", 0.3,
                     [text] {
                       NodeMap map;
                       map.LoadXMLFromBuffer(text->data(), text->size());
                       benchmark::DoNotOptimize(&map);
                     },
                     [text, dev = device->Device()] {
                       ArvGc* genicam = arv_gc_new(dev, text->data(), text->size());
                       benchmark::DoNotOptimize(genicam);
                       g_object_unref(genicam);
                     }});
  }

  // Reads: ours over a memory port (values cached after the first read),
  // Aravis's engine of the device with its register cache on.
  MemoryPort memory(*device);
  NodeMap map;
  map.LoadXMLFromBuffer(base.data(), base.size());
  map.Connect(&memory);
  ArvGc* genicam = device->Genicam();
  arv_gc_set_register_cache_policy(genicam, ARV_REGISTER_CACHE_POLICY_ENABLE);
  arv_gc_set_range_check_policy(genicam, ARV_RANGE_CHECK_POLICY_ENABLE);
  arv_gc_set_access_check_policy(genicam, ARV_ACCESS_CHECK_POLICY_ENABLE);

  auto* width = Node<IInteger>(map, "Width");
  auto* frameRate = Node<IFloat>(map, "AcquisitionFrameRate");
  auto* pixelFormat = Node<IEnumeration>(map, "PixelFormat");
  auto* payload = Node<IInteger>(map, "PayloadSize");
  auto* aWidth = ARV_GC_INTEGER(AravisNode(genicam, "Width"));
  auto* aFrameRate = ARV_GC_FLOAT(AravisNode(genicam, "AcquisitionFrameRate"));
  auto* aPixelFormat = ARV_GC_ENUMERATION(AravisNode(genicam, "PixelFormat"));
  auto* aPayload = ARV_GC_INTEGER(AravisNode(genicam, "PayloadSize"));

  // Both engines must agree before their speed means anything.
  GError* error = nullptr;
  if (width->GetValue() != arv_gc_integer_get_value(aWidth, &error) ||
      payload->GetValue() != arv_gc_integer_get_value(aPayload, &error) ||
      pixelFormat->ToString() != GenICam::gcstring(arv_gc_enumeration_get_string_value(aPixelFormat, &error)) ||
      frameRate->GetValue() != arv_gc_float_get_value(aFrameRate, &error))
    throw std::runtime_error("the engines read different values");
  Check(error);

  cases.push_back({"cached Integer read (Width)", 0.1, [=] { benchmark::DoNotOptimize(width->GetValue()); },
                   [=] { benchmark::DoNotOptimize(arv_gc_integer_get_value(aWidth, nullptr)); }});
  cases.push_back({"Float read through Converter (FrameRate)", 0.1,
                   [=] { benchmark::DoNotOptimize(frameRate->GetValue()); },
                   [=] { benchmark::DoNotOptimize(arv_gc_float_get_value(aFrameRate, nullptr)); }});
  cases.push_back({"Enumeration read as text (PixelFormat)", 0.1,
                   [=] { benchmark::DoNotOptimize(pixelFormat->ToString()); },
                   [=] { benchmark::DoNotOptimize(arv_gc_enumeration_get_string_value(aPixelFormat, nullptr)); }});
  cases.push_back({"IntSwissKnife over 3 nodes (PayloadSize)", 0.1,
                   [=] { benchmark::DoNotOptimize(payload->GetValue()); },
                   [=] { benchmark::DoNotOptimize(arv_gc_integer_get_value(aPayload, nullptr)); }});

  // Writes: two values in turn, so that every write changes the register.
  auto next = std::make_shared<int64_t>(0);
  cases.push_back({"Integer write, memory port (Width)", 0.5, [=] { width->SetValue(640 + 2 * ((*next)++ & 1)); },
                   [=] { arv_gc_integer_set_value(aWidth, 640 + 2 * ((*next)++ & 1), nullptr); }});
  // The same write through the fake device's own memory path, for reference.
  Testing::AravisPort devicePort(*device);
  NodeMap deviceMap;
  deviceMap.LoadXMLFromBuffer(base.data(), base.size());
  deviceMap.Connect(&devicePort);
  auto* deviceWidth = Node<IInteger>(deviceMap, "Width");
  cases.push_back({"Integer write, Aravis's device port (Width)", 0.5,
                   [=] { deviceWidth->SetValue(640 + 2 * ((*next)++ & 1)); },
                   [=] { arv_gc_integer_set_value(aWidth, 640 + 2 * ((*next)++ & 1), nullptr); }});

  for (Case& c : ChunkParserCases()) cases.push_back(std::move(c));
  SideBySide::RunCases(cases, rounds, only);
  std::printf("\nmedians of %d rounds; ratio = ours / Aravis; target = the ratio to stay at or below\n", rounds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // GLib's slice allocator keeps its own pools, which the heap figures would
  // miss; plain malloc is what GLib 2.76 and later use anyway. GLib reads the
  // setting when it is loaded, hence the restart.
  if (std::getenv("G_SLICE") == nullptr) {
    setenv("G_SLICE", "always-malloc", 1);
    execv("/proc/self/exe", argv);
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const std::string only = argc > 2 ? argv[2] : "";
  try {
    return Run(rounds, only);
  } catch (const Kestravon::Exception& e) {
    std::fprintf(stderr, "bench_genapi: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_genapi: %s\n", e.what());
  }
  return 1;
}
