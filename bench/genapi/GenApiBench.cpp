// Our engine beside Aravis's on the description file of Aravis's fake camera,
// on larger files made from it (its features repeated 8 and 32 times) and on
// the real cameras' files (CameraFiles.h); our chunk adapter beside Aravis's
// chunk parser (ChunkParserBench.cpp). Each case runs both engines in turn
// within every round, the order swapped from round to round, so that drift of
// the machine's speed hits both alike; the medians over the rounds, their ratio
// ours/Aravis and the quartiles of the rounds' ratios are printed.
//   unshare -n sh -c 'ip link set lo up && build/bench/genapi/bench_genapi [rounds [case]]'
// (case: run only the cases whose name contains it; "first load" for the
// fresh-process loads alone, "-" for none of them).
// Reads and writes go through the fake device on both sides (ours through a
// port over the device's memory path). Aravis runs in its fastest
// configuration: register cache on, range and access checks off (our writes
// check the range, as they do by default); its figure with both checks on
// stands beside it. The port-read case turns Aravis's register cache off and
// has ours ignore its cache, so that every call reads the device.
#include "CameraFiles.h"
#include "ChunkParserBench.h"
#include "ColdLoad.h"
#include "Rounds.h"

#include <Kestravon/Testing/RepeatFeatures.h>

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
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Kestravon;
using namespace Kestravon::GenApi;
using Kestravon::Testing::AravisFakeDevice;

namespace {

// Nanoseconds per call of `op` over `iterations` calls.
double TimePerCall(const std::function<void()>& op, int64_t iterations) {
  const double start = Bench::NowNs();
  for (int64_t i = 0; i < iterations; ++i) op();
  return (Bench::NowNs() - start) / static_cast<double>(iterations);
}

// Enough calls for about 20 ms per batch. Each count is timed three times and
// the fastest taken: a trial that lost the processor would otherwise make the
// batches far too short, and their figures those of cold caches and timer
// overhead.
int64_t Calibrate(const std::function<void()>& op) {
  int64_t iterations = 1;
  for (;;) {
    double perCall = TimePerCall(op, iterations);
    for (int trial = 1; trial < 3; ++trial) perCall = std::min(perCall, TimePerCall(op, iterations));
    const double ns = perCall * static_cast<double>(iterations);
    if (ns > 2e6 || iterations > (int64_t(1) << 30))
      return std::max<int64_t>(1, iterations * static_cast<int64_t>(2e7 / std::max(ns, 1.0)));
    iterations *= 10;
  }
}

// One engine's side of a case: what sets it up (Aravis's policies), then the call.
struct Side {
  std::function<void()> setup;
  std::function<void()> op;
  explicit operator bool() const { return static_cast<bool>(op); }
};

struct Case {
  std::string name;
  double target;  // the ratio ours/Aravis to stay at or below
  Side ours;
  Side aravis;  // Aravis at its best
  // Both with range and access checks on, where they apply.
  Side oursChecked;
  Side aravisChecked;
};

struct Timed {
  const Side* side;
  int64_t iterations = 0;
  std::vector<double> ns;
  void Batch() {
    if (side->setup) side->setup();
    ns.push_back(TimePerCall(side->op, iterations));
  }
};

Timed Prepare(const Side& side) {
  Timed t{&side};
  if (side.setup) side.setup();
  t.iterations = Calibrate(side.op);
  return t;
}

void RunCases(const std::vector<Case>& cases, int rounds, const std::string& only) {
  std::printf("%-52s %11s %11s %7s %13s %6s %11s %11s %7s\n", "case", "ours ns", "Aravis ns", "ratio", "q1-q3",
              "target", "checked", "Aravis chk", "ratio");
  for (const Case& c : cases) {
    if (c.name.find(only) == std::string::npos) continue;
    Timed ours = Prepare(c.ours), aravis = Prepare(c.aravis);
    std::optional<Timed> oursChecked, aravisChecked;
    if (c.aravisChecked) oursChecked = Prepare(c.oursChecked), aravisChecked = Prepare(c.aravisChecked);
    for (int r = 0; r < rounds; ++r) {
      std::vector<Timed*> order = {&ours, &aravis};
      if (oursChecked) order.insert(order.end(), {&*oursChecked, &*aravisChecked});
      if (r % 2 == 1) std::reverse(order.begin(), order.end());
      for (Timed* t : order) t->Batch();
    }
    const double o = Bench::Median(ours.ns), a = Bench::Median(aravis.ns), ratio = o / a;
    std::printf("%-52s %11.1f %11.1f %7.3f %13s %6.2f", c.name.c_str(), o, a, ratio,
                Bench::Spread(Bench::Ratios(ours.ns, aravis.ns), 3).c_str(), c.target);
    if (oursChecked) {
      const double oc = Bench::Median(oursChecked->ns), ac = Bench::Median(aravisChecked->ns);
      std::printf(" %11.1f %11.1f %7.3f", oc, ac, oc / ac);
    } else {
      std::printf(" %11s %11s %7s", "-", "-", "-");
    }
    std::printf("%s\n", ratio > c.target ? "  MISSED" : "");
    std::fflush(stdout);
  }
}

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

using Files = std::vector<std::pair<std::string, std::string>>;

// The real cameras' files that both engines load; says which they do not.
Files LoadableCameraFiles() {
  Files loadable;
  for (const Bench::DescriptionFile& file : Bench::CameraFiles()) {
    std::string xml = Bench::ReadFile(file.path);
    try {
      NodeMap probe;
      probe.LoadXMLFromBuffer(xml.data(), xml.size());
    } catch (const Kestravon::Exception& e) {
      std::printf("%s: we do not load it: %s\n", file.label.c_str(), e.GetErrorMessage());
      continue;
    }
    ArvGc* genicam = arv_gc_new(nullptr, xml.data(), xml.size());
    const bool aravisLoads =
        genicam != nullptr && arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam)) != nullptr;
    if (genicam != nullptr) g_object_unref(genicam);
    if (!aravisLoads) {
      std::printf("%s: Aravis does not load it\n", file.label.c_str());
      continue;
    }
    loadable.emplace_back(file.label, std::move(xml));
  }
  return loadable;
}

// A file in the temporary folder, removed with the object.
struct TemporaryFile {
  std::filesystem::path path;
  explicit TemporaryFile(const std::string& text) {
    std::string name = (std::filesystem::temp_directory_path() / "kvbench_XXXXXX.xml").string();
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("cannot write " + name);
    ::close(fd);
    path = name;
  }
  ~TemporaryFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
};

void FirstLoads(const Files& fake, int samples) {
  std::vector<std::unique_ptr<TemporaryFile>> temporary;
  std::vector<Bench::FirstLoadFile> files;
  for (const auto& [label, xml] : fake) {
    if (label == "fake x8") continue;
    temporary.push_back(std::make_unique<TemporaryFile>(xml));
    files.push_back({{label, temporary.back()->path}, false});
  }
  for (const Bench::DescriptionFile& file : Bench::CameraFiles()) files.push_back({file, true});
  Bench::ReportFirstLoads(files, samples);
}

void AddBuildCases(std::vector<Case>& cases, const Files& files) {
  for (const auto& [label, xml] : files) {
    const std::string* text = &xml;
    cases.push_back({"build map from XML (" + label + ")",
                     0.2,
                     {{},
                      [text] {
                        NodeMap map;
                        map.LoadXMLFromBuffer(text->data(), text->size());
                        benchmark::DoNotOptimize(&map);
                      }},
                     {{},
                      [text] {
                        ArvGc* genicam = arv_gc_new(nullptr, text->data(), text->size());
                        benchmark::DoNotOptimize(genicam);
                        g_object_unref(genicam);
                      }},
                     {},
                     {}});
  }
}

int Run(int rounds, const std::string& only) {
  std::string reason;
  auto device = AravisFakeDevice::Open(reason);
  if (device == nullptr) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  const std::string& base = device->Xml();
  const Files files = {
      {"fake", base}, {"fake x8", Testing::RepeatFeatures(base, 8)}, {"fake x32", Testing::RepeatFeatures(base, 32)}};

  if (only.empty()) ReportMemory(files, device->Device());
  if (std::string("first load").find(only) != std::string::npos) FirstLoads(files, rounds);

  std::vector<Case> cases;
  AddBuildCases(cases, files);
  const Files cameraFiles = only == "-" ? Files() : LoadableCameraFiles();
  AddBuildCases(cases, cameraFiles);

  // Both engines read and write the fake device: ours through a port over its
  // memory path, Aravis's engine of the device through the device itself.
  Testing::AravisPort devicePort(*device);
  NodeMap map;
  map.LoadXMLFromBuffer(base.data(), base.size());
  map.Connect(&devicePort);
  ArvGc* genicam = device->Genicam();
  const auto policies = [genicam](ArvRegisterCachePolicy cache, bool checks) {
    return [=] {
      arv_gc_set_register_cache_policy(genicam, cache);
      arv_gc_set_range_check_policy(genicam, checks ? ARV_RANGE_CHECK_POLICY_ENABLE : ARV_RANGE_CHECK_POLICY_DISABLE);
      arv_gc_set_access_check_policy(genicam,
                                     checks ? ARV_ACCESS_CHECK_POLICY_ENABLE : ARV_ACCESS_CHECK_POLICY_DISABLE);
    };
  };
  const auto fastest = policies(ARV_REGISTER_CACHE_POLICY_ENABLE, false);
  const auto checked = policies(ARV_REGISTER_CACHE_POLICY_ENABLE, true);
  const auto uncached = policies(ARV_REGISTER_CACHE_POLICY_DISABLE, false);
  const auto uncachedChecked = policies(ARV_REGISTER_CACHE_POLICY_DISABLE, true);
  fastest();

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

  // Ours unchecked beside Aravis at its fastest; both checked beside each other.
  const auto add = [&](std::string name, double target, Side ours, Side aravis, Side oursChecked, Side aravisChecked) {
    cases.push_back({std::move(name), target, std::move(ours), std::move(aravis), std::move(oursChecked),
                     std::move(aravisChecked)});
  };
  const auto read = [&](std::string name, std::function<void(bool)> ours, std::function<void()> aravis) {
    add(std::move(name), 0.05, {{}, [=] { ours(false); }}, {fastest, aravis}, {{}, [=] { ours(true); }},
        {checked, aravis});
  };
  read(
      "cached Integer read (Width)", [=](bool verify) { benchmark::DoNotOptimize(width->GetValue(verify)); },
      [=] { benchmark::DoNotOptimize(arv_gc_integer_get_value(aWidth, nullptr)); });
  read(
      "Float read through Converter (FrameRate)",
      [=](bool verify) { benchmark::DoNotOptimize(frameRate->GetValue(verify)); },
      [=] { benchmark::DoNotOptimize(arv_gc_float_get_value(aFrameRate, nullptr)); });
  read(
      "Enumeration read as text (PixelFormat)",
      [=](bool verify) { benchmark::DoNotOptimize(pixelFormat->ToString(verify)); },
      [=] { benchmark::DoNotOptimize(arv_gc_enumeration_get_string_value(aPixelFormat, nullptr)); });
  read(
      "IntSwissKnife over 3 nodes (PayloadSize)",
      [=](bool verify) { benchmark::DoNotOptimize(payload->GetValue(verify)); },
      [=] { benchmark::DoNotOptimize(arv_gc_integer_get_value(aPayload, nullptr)); });
  // Every call reads the device's register: ours ignores its cache, Aravis's is off.
  const auto portRead = [=] { benchmark::DoNotOptimize(arv_gc_integer_get_value(aWidth, nullptr)); };
  add("Integer read from the port every call (Width)", 0.05,
      {{}, [=] { benchmark::DoNotOptimize(width->GetValue(false, true)); }}, {uncached, portRead},
      {{}, [=] { benchmark::DoNotOptimize(width->GetValue(true, true)); }}, {uncachedChecked, portRead});

  // Writes: two values in turn, so that every write changes the register.
  // Checked, ours also reads the register back, as a verified write does.
  auto next = std::make_shared<int64_t>(0);
  const auto aravisWrite = [=] { arv_gc_integer_set_value(aWidth, 640 + 2 * ((*next)++ & 1), nullptr); };
  add("Integer write (Width)", 0.1, {{}, [=] { width->SetValue(640 + 2 * ((*next)++ & 1), false); }},
      {fastest, aravisWrite}, {{}, [=] { width->SetValue(640 + 2 * ((*next)++ & 1), true); }}, {checked, aravisWrite});

  // Chunk data: a GigE Vision buffer of 10 chunks attached and 3 values read,
  // beside Aravis's chunk parser, which has no checks to switch.
  const ChunkParserCalls chunks = MakeChunkParserCalls();
  add("chunks: attach 10, read 3 by name", 0.5, {{}, chunks.oursByName}, {{}, chunks.aravis}, {}, {});
  add("chunks: attach 10, read 3 held nodes", 0.5, {{}, chunks.oursHeld}, {{}, chunks.aravis}, {}, {});

  RunCases(cases, rounds, only);
  std::printf(
      "\nmedians of %d rounds; ratio = ours / Aravis (q1-q3: quartiles of the rounds' ratios); target = the ratio to "
      "stay at or below; checked = both engines with range and access checks on (ours verifying), and their ratio\n",
      rounds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (Bench::IsFirstLoadChild(argc, argv)) return Bench::RunFirstLoadChild(argv);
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
