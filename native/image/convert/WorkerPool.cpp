#include "image/convert/WorkerPool.h"

#include "core/CpuRelax.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Kestravon::Detail {
namespace {

// How long a worker out of work watches for the next job before it sleeps.
// A sleeping thread needs a system call to wake and then waits for the
// scheduler, which on a busy machine can take longer than a whole band; a
// watching one starts at once. Short enough that an idle pool costs next to
// nothing: each worker spends at most this long on a processor after its
// last part.
constexpr std::chrono::microseconds kWorkerWatch{50};

// How long a caller done with its own parts watches for the others to end
// before it sleeps. Those parts are running on other processors and, unless
// their threads lost the processor, end within about one part's time (a
// band of a large image on four threads takes 100-150 us); woken from
// sleep instead, the caller can wait milliseconds for a busy processor.
constexpr std::chrono::microseconds kCallerWatch{200};

// True as soon as `ready()` holds, false when it has not within `time`.
template <class Ready>
bool Watch(std::chrono::microseconds time, const Ready& ready) {
  const auto until = std::chrono::steady_clock::now() + time;
  for (;;) {
    // The clock is read every few rounds only: a pause is tens of
    // nanoseconds, the clock about as much.
    for (int i = 0; i < 16; ++i) {
      if (ready()) return true;
      CpuRelax();
    }
    if (std::chrono::steady_clock::now() >= until) return ready();
  }
}

// One RunParts call: its parts are claimed by number, by the caller and by
// at most `seats` workers that pick the job from the queue.
struct Job {
  Job(unsigned parts, const std::function<void(unsigned)>& fn, unsigned seats)
      : parts(parts), seats(seats), fn(fn), errors(parts) {}

  // Runs parts until none is left to claim.
  void Work() {
    for (unsigned part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;) {
      try {
        fn(part);
      } catch (...) {
        errors[part] = std::current_exception();
      }
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) {
        // Taking the mutex orders this with a caller about to sleep; the
        // notification costs no system call while nobody sleeps.
        std::lock_guard lock(mutex);
        finished.notify_all();
      }
    }
  }

  bool Claimable() const { return next.load(std::memory_order_relaxed) < parts; }
  bool Finished() const { return done.load(std::memory_order_acquire) == parts; }

  // Returns when every part has ended: watched for kCallerWatch, then slept for.
  void Wait() {
    if (Watch(kCallerWatch, [this] { return Finished(); })) return;
    std::unique_lock lock(mutex);
    finished.wait(lock, [this] { return Finished(); });
  }

  const unsigned parts;
  unsigned seats;  // workers that may still join; the pool's mutex guards it
  const std::function<void(unsigned)>& fn;
  std::vector<std::exception_ptr> errors;
  std::atomic<unsigned> next{0}, done{0};
  std::mutex mutex;
  std::condition_variable finished;
};

// Workers started on demand, never more than asked for, joined when the
// process exits (destruction of the function-local static). A worker out of
// work watches for a new job a short while (kWorkerWatch) before it sleeps; a new
// job wakes only as many sleepers as it has seats the watching workers do
// not fill.
class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      posted_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Queues the job for up to `helpers` workers, starting workers if fewer exist.
  void Offer(const std::shared_ptr<Job>& job, unsigned helpers) {
    unsigned wake = 0, sleeping = 0;
    {
      std::lock_guard lock(mutex_);
      try {
        while (workers_.size() < helpers) workers_.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        // No more threads to be had: the ones there are (and the caller) do the work.
      }
      if (workers_.empty()) return;
      queue_.push_back(job);
      posted_.fetch_add(1, std::memory_order_relaxed);
      sleeping = sleeping_;
      const unsigned unfilled = helpers > watching_ ? helpers - watching_ : 0;
      wake = unfilled < sleeping ? unfilled : sleeping;
    }
    if (wake == 0) return;
    if (wake == sleeping)
      wake_.notify_all();
    else
      for (unsigned i = 0; i < wake; ++i) wake_.notify_one();
  }

 private:
  // The first queued job with parts left and a seat free, its seat taken;
  // jobs before it (every part or every seat taken) leave the queue. Called
  // with mutex_ held.
  std::shared_ptr<Job> Take() {
    while (!queue_.empty()) {
      if (queue_.front()->seats == 0 || !queue_.front()->Claimable()) {
        queue_.pop_front();
        continue;
      }
      std::shared_ptr<Job> job = queue_.front();
      if (--job->seats == 0) queue_.pop_front();
      return job;
    }
    return nullptr;
  }

  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (std::shared_ptr<Job> job = Take()) {
        lock.unlock();
        job->Work();
        job.reset();
        lock.lock();
        continue;
      }
      if (stopping_) return;
      const uint64_t seen = posted_.load(std::memory_order_relaxed);
      ++watching_;
      lock.unlock();
      Watch(kWorkerWatch, [&] { return posted_.load(std::memory_order_relaxed) != seen; });
      lock.lock();
      --watching_;
      if (posted_.load(std::memory_order_relaxed) != seen) continue;
      ++sleeping_;
      wake_.wait(lock, [&] { return posted_.load(std::memory_order_relaxed) != seen; });
      --sleeping_;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::thread> workers_;
  // Counts the jobs offered (and the stop): changed with mutex_ held, read
  // without it by watching workers.
  std::atomic<uint64_t> posted_{0};
  unsigned watching_ = 0, sleeping_ = 0;
  bool stopping_ = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

void RunParts(unsigned parts, const std::function<void(unsigned)>& fn, unsigned threads) {
  if (parts == 0) return;
  const unsigned helpers = (threads == 0 || threads > parts ? parts : threads) - 1;
  if (helpers == 0) {
    for (unsigned part = 0; part < parts; ++part) fn(part);
    return;
  }
  auto job = std::make_shared<Job>(parts, fn, helpers);
  ThePool().Offer(job, helpers);
  job->Work();
  // Parts other threads claimed are running now, not waiting in a queue, so this ends.
  job->Wait();
  // The errors leave the job before one is rethrown: a worker may still hold
  // the job, and the exception the caller catches is then released on the
  // caller's thread, never on that worker's while the caller reads it.
  const std::vector<std::exception_ptr> errors = std::move(job->errors);
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace Kestravon::Detail
