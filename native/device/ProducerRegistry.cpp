#include "device/ProducerRegistry.h"

#include <Kestravon/Exception.h>

#include "device/NativeLog.h"
#include "producers/virtual/VirtualProducer.h"
#ifdef KESTRAVON_WITH_ARAVIS_PRODUCER
#include "producers/aravis/AravisProducer.h"
#endif

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

namespace Kestravon {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, Producers::ProducerFactory> factories;
};

// Never destroyed: producers may be registered and looked up during static
// initialisation and destruction of other objects. The built-in producers
// are registered first.
Registry& TheRegistry() {
  static Registry* registry = [] {
    auto* r = new Registry;
    r->factories["virtual"] = &Virtual::MakeProducer;
#ifdef KESTRAVON_WITH_ARAVIS_PRODUCER
    r->factories["aravis"] = &Aravis::MakeProducer;
#endif
    return r;
  }();
  return *registry;
}

// Strips spaces, tabs and line breaks at both ends: " ab " has first 1 and last 2, so 2 characters
// are kept. A blank string has to return early, because substr would throw for first == npos.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

namespace Producers {

void RegisterProducer(const std::string& name, ProducerFactory factory) {
  if (name.empty() || !factory) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Producer needs a name and a factory");
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.factories[name] = std::move(factory);
}

bool UnregisterProducer(const std::string& name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.factories.erase(name) > 0;
}

std::vector<std::string> GetRegisteredProducers() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<std::string> names;
  for (const auto& entry : r.factories) names.push_back(entry.first);
  return names;
}

// An unset variable selects "virtual", but one set to an empty or blank text selects nothing.
// Names come back in the order written, which becomes the load order: "b, a,,b" gives b, then a.
std::vector<std::string> GetSelectedProducers() {
  const char* value = std::getenv("KESTRAVON_PRODUCERS");
  if (!value) return {"virtual"};
  std::vector<std::string> names;
  std::string item;
  const std::string text(value);
  // start passes the end only after the last item: for "a,b" it goes 0, 2, 4 and stops, 4 being
  // above the size 3.
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    item = Trim(text.substr(start, comma - start));
    if (!item.empty() && std::find(names.begin(), names.end(), item) == names.end()) names.push_back(item);
    start = comma + 1;
  }
  return names;
}

}  // namespace Producers

namespace Detail {

ProducerHandle::ProducerHandle(std::string name, std::unique_ptr<Producers::IProducer> producer)
    : name_(std::move(name)), producer_(std::move(producer)) {}

// The last owner: nothing else can hand the listener over meanwhile, so
// listenMutex_ is not taken (this may run under a camera's lock).
ProducerHandle::~ProducerHandle() { LogShutdown(Stop()); }

bool ProducerHandle::IsRunning() {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return producer_ != nullptr;
}

void ProducerHandle::Listen(std::unique_ptr<Producers::IProducerListener> listener) {
  // Not under mutex_: the producer's listener lock comes before it.
  std::lock_guard<std::mutex> lock(listenMutex_);
  if (!producer_ || listener_) return;
  producer_->SetListener(listener.get());
  listener_ = std::move(listener);
}

void ProducerHandle::Shutdown() {
  std::optional<std::string> failure;
  {
    std::lock_guard<std::mutex> lock(listenMutex_);
    failure = Stop();
  }
  // Logged outside the locks: a logging event may call into the library.
  LogShutdown(failure);
}

std::optional<std::string> ProducerHandle::Stop() {
  std::string failure;
  // Not under mutex_: clearing waits for a report in progress, which may
  // call the producer (under the shared lock) from under a camera's lock.
  if (producer_ && listener_) {
    try {
      producer_->SetListener(nullptr);
    } catch (const std::exception& e) {
      failure = std::string("failed to drop its listener: ") + e.what();
    } catch (...) {
      failure = "failed to drop its listener";
    }
  }
  std::unique_lock<std::shared_mutex> lock(mutex_);
  if (!producer_) return std::nullopt;
  try {
    producer_->Shutdown();
  } catch (const std::exception& e) {
    failure = std::string("failed to shut down: ") + e.what();
  } catch (...) {
    failure = "failed to shut down";
  }
  producer_.reset();
  listener_.reset();
  return failure;
}

void ProducerHandle::LogShutdown(const std::optional<std::string>& failure) const {
  if (!failure) return;
  if (failure->empty())
    Log(LOG_LEVEL_DEBUG, "[ProducerHandle::Shutdown] producer '" + name_ + "' shut down");
  else
    Log(LOG_LEVEL_ERROR, "[ProducerHandle::Shutdown] producer '" + name_ + "' " + *failure);
}

void ProducerHandle::ThrowShutDown() const {
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Producer '" + name_ + "' has been shut down").c_str());
}

void ProducerHandle::LogFailure(const char* what) const {
  try {
    std::string message = "[ProducerHandle::Call] producer '" + name_ + "' failed";
    if (what && *what) message += std::string(": ") + what;
    Log(LOG_LEVEL_ERROR, message);
  } catch (...) {
    // Reporting a failure adds none of its own: the caller goes on with the one it has.
  }
}

std::vector<std::shared_ptr<ProducerHandle>> LoadSelectedProducers() {
  std::vector<std::pair<std::string, Producers::ProducerFactory>> chosen;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const std::string& name : Producers::GetSelectedProducers()) {
      auto it = r.factories.find(name);
      if (it == r.factories.end()) {
        Log(LOG_LEVEL_WARN, "[System] unknown producer '" + name + "' skipped");
        continue;
      }
      // Copied, since the entry may be replaced or erased once the lock is released.
      chosen.emplace_back(name, it->second);
    }
  }
  // Factories run outside the registry lock: they may register producers themselves.
  std::vector<std::shared_ptr<ProducerHandle>> loaded;
  for (auto& [name, factory] : chosen) {
    try {
      std::unique_ptr<Producers::IProducer> producer = factory();
      if (!producer) {
        Log(LOG_LEVEL_WARN, "[System] producer '" + name + "' could not be created; skipped");
        continue;
      }
      loaded.push_back(std::make_shared<ProducerHandle>(name, std::move(producer)));
      Log(LOG_LEVEL_INFO, "[System] producer '" + name + "' loaded");
    } catch (const std::exception& e) {
      Log(LOG_LEVEL_WARN, "[System] producer '" + name + "' failed to load: " + e.what());
    }
  }
  return loaded;
}

}  // namespace Detail
}  // namespace Kestravon
