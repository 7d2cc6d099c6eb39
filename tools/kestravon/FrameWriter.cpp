/*
 * Runs a pool of worker threads fed from one queue that is bounded in bytes. Submit appends a job
 * and wakes one worker; Work takes jobs from the front and runs Process on them outside the lock,
 * so frames may finish in another order than they came. mutex_ guards the queue, both counters,
 * the closing flag and the first error. That error ends the workers, and Submit or Finish rethrows
 * it to the caller.
 */
#include "FrameWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "ContactSheet.h"

namespace KestravonTool {

FrameWriter::FrameWriter(FramePlan plan, ContactSheet* sheet, unsigned threads, uint64_t queueBytes)
    : plan_(std::move(plan)), sheet_(sheet), queueBytes_(queueBytes) {
  if (!plan_.saveFolder.empty()) std::filesystem::create_directories(plan_.saveFolder);
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one worker.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

// Jobs still queued are worked off before the join, unless an error was met; after Finish no
// thread is joinable and this does nothing more.
FrameWriter::~FrameWriter() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  room_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

void FrameWriter::Submit(std::shared_ptr<KestravonNET::IManagedImage> frame, uint64_t index) {
  const uint64_t bytes = std::max<uint64_t>(1, frame->GetBufferSize());
  std::unique_lock lock(mutex_);
  // One frame always fits, however large.
  room_.wait(lock, [&] { return error_ || queue_.empty() || queuedBytes_ + bytes <= queueBytes_; });
  if (error_) std::rethrow_exception(error_);
  queue_.push_back(Job{std::move(frame), index, bytes});
  queuedBytes_ += bytes;
  lock.unlock();
  ready_.notify_one();
}

void FrameWriter::Finish() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
  std::lock_guard lock(mutex_);
  if (error_) std::rethrow_exception(error_);
}

uint64_t FrameWriter::Saved() const {
  std::lock_guard lock(mutex_);
  return saved_;
}

std::string FrameWriter::FileName(uint64_t index) const {
  char name[32];
  // Index 0 gives frame-000001; a number past six digits widens the name.
  std::snprintf(name, sizeof name, "frame-%06llu.", static_cast<unsigned long long>(index + 1));
  return (std::filesystem::path(plan_.saveFolder) / (name + plan_.extension)).string();
}

void FrameWriter::Work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    // After an error the rest of the queue is dropped.
    if (queue_.empty() || error_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      Process(job);
      lock.lock();
      if (!plan_.saveFolder.empty()) ++saved_;
    } catch (...) {
      lock.lock();
      if (!error_) error_ = std::current_exception();
    }
    // The bytes are given back only after Process, so the count also covers frames the workers are
    // holding.
    queuedBytes_ -= job.bytes;
    lock.unlock();
    room_.notify_all();
  }
}

// Runs without mutex_, so several workers can be in here, and in sheet_, at the same time.
void FrameWriter::Process(Job& job) {
  std::shared_ptr<KestravonNET::IManagedImage> frame = job.frame;
  if (plan_.convert) frame = frame->Convert(*plan_.convert, plan_.algorithm);
  if (!plan_.saveFolder.empty()) frame->Save(FileName(job.index), plan_.fileFormat);
  if (sheet_ != nullptr && sheet_->Wants(job.index)) sheet_->Place(job.index, *frame);
}

}  // namespace KestravonTool
