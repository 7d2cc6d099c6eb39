#pragma once
// Loading the producers a system uses.

#include <Kestravon/Producer.h>

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace Kestravon::Detail {

// One loaded producer. Calls hold the lock shared; shutdown holds it alone,
// so no call is running inside the producer while it stops, and none starts after.
//
// Lock order of the device layer, outermost first:
//   ProducerHandle::listenMutex_ (handing the listener over and taking it back)
//   -> the producer's listener lock (held by the producer while it reports an
//      arrival or removal, so everything the report does comes after it:
//      SystemState::interfacesMutex, an interface's devicesMutex, the
//      application's interface events, and whatever those call, such as
//      Camera::Init)
//   -> CameraState::mutex (a camera's life cycle; the camera's own locks
//      follow it, see CameraState.h)
//   -> ProducerHandle::mutex_ (every call into the producer, shared)
//   -> the producer's own locks.
// So the listener is never handed over under mutex_; nothing that holds
// interfacesMutex or a camera's mutex waits for a report; and nothing that
// holds interfacesMutex lets go of the last reference to an interface or
// camera object, whose destruction takes the camera's mutex.
class ProducerHandle {
 public:
  ProducerHandle(std::string name, std::unique_ptr<Producers::IProducer> producer);
  ~ProducerHandle();

  const std::string& Name() const { return name_; }

  // Runs f(IProducer&) under the shared lock; KESTRAVON_ERR_NOT_AVAILABLE
  // once the producer has been shut down. A failure is logged at error level,
  // after the lock is released, and passed on unchanged.
  template <class F>
  auto Call(F&& f) {
    try {
      std::shared_lock<std::shared_mutex> lock(mutex_);
      if (!producer_) ThrowShutDown();
      return f(*producer_);
    } catch (const std::exception& e) {
      LogFailure(e.what());
      throw;
    } catch (...) {
      LogFailure(nullptr);
      throw;
    }
  }

  // False once the producer has been shut down.
  bool IsRunning();

  // Hands the producer a listener (kept until shutdown).
  void Listen(std::unique_ptr<Producers::IProducerListener> listener);
  // Clears the listener, then stops the producer. Clearing waits for a
  // notification in progress, which may still call into the producer.
  void Shutdown();

 private:
  // Clears the listener and stops the producer, under listenMutex_ or from
  // the last owner. The failure ("" for none), or nothing when the producer
  // had stopped already.
  std::optional<std::string> Stop();
  void LogShutdown(const std::optional<std::string>& failure) const;
  [[noreturn]] void ThrowShutDown() const;
  // what: the error's description, or null when it has none. Never throws,
  // so the original error is what the caller sees.
  void LogFailure(const char* what) const;

  std::string name_;
  // Listen and Shutdown one at a time. producer_ is only reset under both
  // this and mutex_ (alone), so holding this is enough to use it, without
  // taking mutex_ before the producer's listener lock.
  std::mutex listenMutex_;
  std::shared_mutex mutex_;
  std::unique_ptr<Producers::IProducer> producer_;
  std::unique_ptr<Producers::IProducerListener> listener_;
};

// Creates the producers KESTRAVON_PRODUCERS selects; unknown names and
// factories that fail are logged at warning level and skipped.
std::vector<std::shared_ptr<ProducerHandle>> LoadSelectedProducers();

}  // namespace Kestravon::Detail
