#include "device/Stream.h"

#include <Kestravon/Exception.h>

#include "device/NativeLog.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace Kestravon::Detail {

namespace {
constexpr uint64_t kInfinite = ~uint64_t{0};
constexpr int64_t kDefaultBufferCount = 10;
constexpr int64_t kMaxBufferCount = 1024;
// Auto mode: this many buffers, fewer when they would hold more than kAutoBytes.
constexpr int64_t kAutoBufferCount = 16;
constexpr uint64_t kAutoBytes = 1ull << 30;
}  // namespace

StreamBuffer::StreamBuffer(uint64_t size, uint64_t generation_)
    : memory(static_cast<uint8_t*>(std::malloc(size ? size : 1))), generation(generation_) {
  if (!memory)
    KESTRAVON_THROW(KESTRAVON_ERR_OUT_OF_MEMORY,
                    ("Cannot allocate a stream buffer of " + std::to_string(size) + " bytes").c_str());
  view.data = memory;
  view.size = size;
  view.context = this;
}

StreamBuffer::~StreamBuffer() { std::free(memory); }

Stream::Stream(std::string id, const std::string& tlType)
    : id_(std::move(id)), tlType_(std::max<int64_t>(1, EntryIndex(TLFeature::Stream_StreamType, tlType))) {
  Store(TLFeature::Stream_StreamBufferCountManual, kDefaultBufferCount);
  Store(TLFeature::Stream_StreamBufferCountMode, 0);
  Store(TLFeature::Stream_StreamBufferHandlingMode, static_cast<int64_t>(BufferHandlingMode::OldestFirst));
  Store(TLFeature::Stream_GevMaximumNumberResendRequests, 100);
  Store(TLFeature::Stream_GevPacketResendTimeout, 100000);
  Store(TLFeature::Stream_GevMaximumNumberResendBuffers, 25);
  tlNodeMap_ = std::make_unique<TransportLayerNodeMap>(TLModule::Stream, *this);
}

Stream::~Stream() {
  try {
    Stop();
  } catch (...) {
    // Stop logs what fails; destructors never throw.
  }
}

BufferHandlingMode Stream::Mode() const {
  return static_cast<BufferHandlingMode>(StoredNumber(TLFeature::Stream_StreamBufferHandlingMode));
}

void Stream::Start(std::unique_ptr<Producers::IStream> stream, uint64_t payloadSize, std::function<void()> onFilled) {
  if (!stream) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "No producer stream to start");
  int64_t count = TLValues::GetNumber(TLFeature::Stream_StreamBufferCountManual);
  if (TLValues::GetNumber(TLFeature::Stream_StreamBufferCountMode) == 1) {
    const uint64_t fit = payloadSize ? kAutoBytes / payloadSize : kAutoBufferCount;
    count = std::clamp<int64_t>(static_cast<int64_t>(std::min<uint64_t>(fit, kAutoBufferCount)), 1, kAutoBufferCount);
  }
  std::vector<std::shared_ptr<StreamBuffer>> pool;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) KESTRAVON_THROW(KESTRAVON_ERR_BUSY, ("Stream " + id_ + " is already running").c_str());
    ++generation_;
  }
  for (int64_t i = 0; i < count; ++i) pool.push_back(std::make_shared<StreamBuffer>(payloadSize, generation_));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pool_ = pool;
    input_.assign(pool.begin(), pool.end());
    output_.clear();
    producerStream_ = std::move(stream);
    onFilled_ = std::move(onFilled);
    removed_ = false;
    running_ = true;
    countResult_ = count;
  }
  try {
    producerStream_->Start(*this);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    pool_.clear();
    input_.clear();
    producerStream_.reset();
    throw;
  }
}

void Stream::Stop() {
  std::unique_ptr<Producers::IStream> stream;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!producerStream_) return;
    running_ = false;
    stream = std::move(producerStream_);
  }
  filled_.notify_all();
  freed_.notify_all();
  // The producer's stop returns after its last call into this sink.
  std::string failure;
  try {
    stream->Stop();
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  stream.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    input_.clear();
    output_.clear();
    pool_.clear();
    onFilled_ = nullptr;
  }
  if (!failure.empty()) Log(LOG_LEVEL_ERROR, "[Stream::Stop] stream " + id_ + " failed to stop: " + failure);
}

void Stream::MarkRemoved() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    removed_ = true;
  }
  filled_.notify_all();
}

std::shared_ptr<StreamBuffer> Stream::PopLocked() {
  if (output_.empty()) return nullptr;
  std::shared_ptr<StreamBuffer> buffer;
  const BufferHandlingMode mode = Mode();
  if (mode == BufferHandlingMode::NewestFirst || mode == BufferHandlingMode::NewestFirstOverwrite) {
    buffer = std::move(output_.back());
    output_.pop_back();
  } else {
    buffer = std::move(output_.front());
    output_.pop_front();
  }
  return buffer;
}

WaitEnd Stream::Next(uint64_t timeoutMs, std::shared_ptr<StreamBuffer>& buffer) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (removed_) return WaitEnd::Removed;
  if (!running_) return WaitEnd::NotRunning;
  const uint64_t generation = generation_;
  auto ready = [&] { return (!output_.empty() && !eventsTake_) || removed_ || !running_ || generation_ != generation; };
  ++waiters_;
  bool woke = true;
  if (timeoutMs == kInfinite) {
    filled_.wait(lock, ready);
  } else {
    // Very long timeouts are capped so the deadline cannot overflow.
    const auto wait = std::chrono::milliseconds(std::min<uint64_t>(timeoutMs, uint64_t{1} << 40));
    woke = filled_.wait_for(lock, wait, ready);
  }
  --waiters_;
  if (removed_) return WaitEnd::Removed;
  if (!running_ || generation_ != generation) return WaitEnd::Stopped;
  if (!woke || output_.empty() || eventsTake_) return WaitEnd::Timeout;
  buffer = PopLocked();
  return WaitEnd::Buffer;
}

void Stream::SetEventsTakeBuffers(bool take) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    eventsTake_ = take;
  }
  // A waiting Next may take the buffers the events leave.
  if (!take) filled_.notify_all();
}

std::shared_ptr<StreamBuffer> Stream::TryNext() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_) return nullptr;
  return PopLocked();
}

namespace {
// A waiting producer wakes when this many buffers are free: half the pool.
size_t Batch(size_t pool) { return std::max<size_t>(1, pool / 2); }
}  // namespace

void Stream::GiveBack(const std::shared_ptr<StreamBuffer>& buffer) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || buffer->generation != generation_) return;  // the buffer goes with its last holder
    input_.push_back(buffer);
    wake = bufferWaiters_ > 0 && input_.size() >= Batch(pool_.size());
  }
  if (wake) freed_.notify_all();
}

bool Stream::WaitForBuffers(uint64_t timeoutUs) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++bufferWaiters_;
  freed_.wait_for(lock, std::chrono::microseconds(std::min<uint64_t>(timeoutUs, uint64_t{1} << 40)),
                  [&] { return !running_ || input_.size() >= Batch(pool_.size()); });
  --bufferWaiters_;
  return running_ && !input_.empty();
}

void Stream::CountFailed() { ++failed_; }

std::shared_ptr<StreamBuffer> Stream::Find(Producers::Buffer* buffer) {
  if (!buffer) return nullptr;
  for (const auto& candidate : pool_)
    if (&candidate->view == buffer) return candidate;
  return nullptr;
}

Producers::Buffer* Stream::AcquireBuffer() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_) return nullptr;
  std::shared_ptr<StreamBuffer> buffer;
  if (!input_.empty()) {
    buffer = std::move(input_.front());
    input_.pop_front();
  } else if (Mode() != BufferHandlingMode::OldestFirst && Mode() != BufferHandlingMode::NewestFirst &&
             !output_.empty()) {
    // Overwriting modes reuse the oldest frame nobody has taken yet.
    buffer = std::move(output_.front());
    output_.pop_front();
  } else {
    return nullptr;
  }
  buffer->view.info = Producers::FrameInfo{};
  return &buffer->view;
}

void Stream::Deliver(Producers::Buffer* view) {
  std::function<void()> onFilled;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<StreamBuffer> buffer = Find(view);
    if (!buffer) return;  // not ours, or the acquisition is over
    const Producers::FrameInfo& info = buffer->view.info;
    packets_ += static_cast<int64_t>(info.packets);
    missingPackets_ += static_cast<int64_t>(info.missingPackets);
    resentPackets_ += static_cast<int64_t>(info.resentPackets);
    if (info.incomplete || info.status != 0) ++failed_;
    if (!running_) return;
    if (Mode() == BufferHandlingMode::NewestOnly) {
      for (auto& older : output_) input_.push_back(std::move(older));
      output_.clear();
    }
    output_.push_back(std::move(buffer));
    onFilled = onFilled_;
    wake = waiters_ > 0;
  }
  if (wake) filled_.notify_one();
  if (onFilled) onFilled();
}

void Stream::Discard(Producers::Buffer* view) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::shared_ptr<StreamBuffer> buffer = Find(view); buffer && running_) input_.push_front(std::move(buffer));
}

void Stream::FrameLost() { ++underruns_; }

int64_t Stream::GetNumber(TLFeature feature) {
  switch (feature) {
    case TLFeature::Stream_StreamType:
      return tlType_;
    case TLFeature::Stream_StreamTotalBufferCount:
    case TLFeature::Stream_StreamBufferCountResult:
      return countResult_;
    case TLFeature::Stream_StreamDefaultBufferCount:
      return TLValues::GetNumber(TLFeature::Stream_StreamBufferCountManual);
    case TLFeature::Stream_StreamDefaultBufferCountMode:
      return TLValues::GetNumber(TLFeature::Stream_StreamBufferCountMode);
    case TLFeature::Stream_StreamDefaultBufferCountMax:
    case TLFeature::Stream_StreamBufferCountMax:
      return kMaxBufferCount;
    case TLFeature::Stream_GevTotalPacketCount:
      return packets_;
    case TLFeature::Stream_GevFailedPacketCount:
      return missingPackets_;
    case TLFeature::Stream_GevResendPacketCount:
    case TLFeature::Stream_GevResendRequestCount:
      return resentPackets_;
    case TLFeature::Stream_StreamFailedBufferCount:
      return failed_;
    case TLFeature::Stream_StreamBufferUnderrunCount:
      return underruns_;
    default:
      return TLValues::GetNumber(feature);
  }
}

std::string Stream::GetString(TLFeature feature) {
  if (feature == TLFeature::Stream_StreamID) return id_;
  return TLValues::GetString(feature);
}

void Stream::SetNumber(TLFeature feature, int64_t value) {
  switch (feature) {
    case TLFeature::Stream_StreamDefaultBufferCount:
    case TLFeature::Stream_StreamBufferCountManual:
    case TLFeature::Stream_StreamDefaultBufferCountMode:
    case TLFeature::Stream_StreamBufferCountMode:
      // The pool is made when acquisition starts.
      if (running_)
        KESTRAVON_THROW(GENICAM_ERR_ACCESS,
                        (std::string(InfoOf(feature).name) + " cannot change while the stream runs").c_str());
      if (feature == TLFeature::Stream_StreamDefaultBufferCount) feature = TLFeature::Stream_StreamBufferCountManual;
      if (feature == TLFeature::Stream_StreamDefaultBufferCountMode) feature = TLFeature::Stream_StreamBufferCountMode;
      break;
    default:
      break;
  }
  TLValues::SetNumber(feature, value);
}

std::pair<int64_t, int64_t> Stream::GetBounds(TLFeature feature) {
  switch (feature) {
    case TLFeature::Stream_StreamDefaultBufferCount:
    case TLFeature::Stream_StreamBufferCountManual:
      return {1, kMaxBufferCount};
    case TLFeature::Stream_StreamBlockTransferSize:
      return {0, 0x7FFFFFFF};
    default:
      return TLValues::GetBounds(feature);
  }
}

}  // namespace Kestravon::Detail
