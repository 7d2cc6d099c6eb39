#include "image/convert/WorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Kestravon::Detail {
namespace {

// One RunParts call: its parts are claimed by number, by the caller and by
// any worker that picks the job from the queue.
struct Job {
  Job(unsigned parts, const std::function<void(unsigned)>& fn) : parts(parts), fn(fn), errors(parts) {}

  // Runs parts until none is left to claim.
  void Work() {
    for (unsigned part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;) {
      try {
        fn(part);
      } catch (...) {
        errors[part] = std::current_exception();
      }
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) {
        std::lock_guard lock(mutex);
        finished.notify_all();
      }
    }
  }

  bool Claimable() const { return next.load(std::memory_order_relaxed) < parts; }

  const unsigned parts;
  const std::function<void(unsigned)>& fn;
  std::vector<std::exception_ptr> errors;
  std::atomic<unsigned> next{0}, done{0};
  std::mutex mutex;
  std::condition_variable finished;
};

// Workers started on demand, never more than asked for, joined when the
// process exits (destruction of the function-local static).
class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Queues the job for up to `helpers` workers, starting workers if fewer exist.
  void Offer(const std::shared_ptr<Job>& job, unsigned helpers) {
    {
      std::lock_guard lock(mutex_);
      try {
        while (workers_.size() < helpers) workers_.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        // No more threads to be had: the ones there are (and the caller) do the work.
      }
      if (workers_.empty()) return;
      queue_.push_back(job);
    }
    if (helpers == 1)
      wake_.notify_one();
    else
      wake_.notify_all();
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      std::shared_ptr<Job> job = queue_.front();
      if (!job->Claimable()) {
        queue_.pop_front();  // every part taken: nothing left here for a worker
        continue;
      }
      lock.unlock();
      job->Work();
      job.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::thread> workers_;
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
  auto job = std::make_shared<Job>(parts, fn);
  ThePool().Offer(job, helpers);
  job->Work();
  // Parts other threads claimed are running now, not waiting in a queue, so this ends.
  {
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == parts; });
  }
  // The errors leave the job before one is rethrown: a worker may still hold
  // the job, and the exception the caller catches is then released on the
  // caller's thread, never on that worker's while the caller reads it.
  const std::vector<std::exception_ptr> errors = std::move(job->errors);
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace Kestravon::Detail
