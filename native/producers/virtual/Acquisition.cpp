// How a virtual camera makes its frames and events: the acquisition thread
// (while a stream runs), the event thread (while a listener is set), the
// payload with its chunks, and the event messages.

#include <Kestravon/Exception.h>

#include "producers/virtual/VirtualCamera.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Kestravon::Virtual {

namespace {

enum class ChunkKind { Image, U64, U32, F64 };

// One row of the chunk table. The length is the byte count of the value without its trailer. The
// image row is the exception, as its size comes from the scene at run time.
struct ChunkInfo {
  const char* name;
  uint32_t id;
  uint32_t length;
  ChunkKind kind;
};

// The order of the rows matters: the index is also the ChunkEnable element and the case number in
// Produce. Row 0 must stay the image and the last row the CRC.
const ChunkInfo kChunks[] = {
#define VIRTUAL_CHUNK(name, id, length, kind) {#name, id, length, ChunkKind::kind},
#include "producers/virtual/Chunks.def"
#undef VIRTUAL_CHUNK
};
constexpr size_t kChunkCount = std::size(kChunks);
constexpr size_t kCrcChunk = kChunkCount - 1;
constexpr uint32_t kTrailerBytes = 8;
constexpr uint32_t kPacketHeaderBytes = 36;   // IP, UDP and GVSP headers of a stream packet
constexpr int32_t kStatusMissingPackets = 3;  // the image status numbers the library knows
// A listener that falls behind loses the oldest events first once this many wait.
constexpr size_t kMaxQueuedEvents = 1024;
constexpr auto kQuantum = std::chrono::microseconds(100);
constexpr uint64_t kBufferWaitUs = 100000;
// Bounds the catch-up loop in WaitForBuffers, which runs with the mutex held.
constexpr uint64_t kMaxLostAtOnce = 1000000;

// Writes the low bytes of value, highest first: 0x00C2 in 2 bytes becomes 00 C2. Higher bytes that
// do not fit are cut off.
void PutBigEndian(uint8_t* out, uint64_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  return bits;
}

}  // namespace

// All that one frame needs, copied under the mutex in Step. Produce then works without the lock,
// and register writes made meanwhile affect later frames only.
struct Camera::Frame {
  uint64_t id = 0;
  uint64_t timestamp = 0;
  SceneSettings scene;
  bool chunkMode = false;
  std::array<bool, kChunkCount> chunks{};
  uint32_t packetSize = 1500;
  int32_t status = 0;
  uint32_t missingPackets = 0;
  bool badCrc = false;
  bool drop = false;
};

// The caller holds mutex_, so the settings belong together and no register changes halfway
// through.
SceneSettings Camera::SceneSettingsLocked() const {
  SceneSettings s;
  s.model = model_;
  s.sensorWidth = kSensorWidth;
  s.sensorHeight = kSensorHeight;
  s.width = static_cast<uint32_t>(regs_.U(Reg::Width));
  s.height = static_cast<uint32_t>(regs_.U(Reg::Height));
  s.offsetX = static_cast<uint32_t>(regs_.U(Reg::OffsetX));
  s.offsetY = static_cast<uint32_t>(regs_.U(Reg::OffsetY));
  s.binH = static_cast<uint32_t>(regs_.U(Reg::BinningHorizontal));
  s.binV = static_cast<uint32_t>(regs_.U(Reg::BinningVertical));
  s.decH = static_cast<uint32_t>(regs_.U(Reg::DecimationHorizontal));
  s.decV = static_cast<uint32_t>(regs_.U(Reg::DecimationVertical));
  s.sumH = regs_.U(Reg::BinningHorizontalMode) == 0;
  s.sumV = regs_.U(Reg::BinningVerticalMode) == 0;
  s.reverseX = regs_.U(Reg::ReverseX) != 0;
  s.reverseY = regs_.U(Reg::ReverseY) != 0;
  s.pixelFormat = static_cast<uint32_t>(regs_.U(Reg::PixelFormat));
  // A pattern number past the end falls back to the last pattern, so the cast cannot yield a value
  // outside the enum.
  s.pattern = static_cast<Pattern>(std::min<uint64_t>(regs_.U(Reg::TestPattern), uint64_t(Pattern::Count) - 1));
  s.exposureUs = regs_.F(Reg::ExposureTime);
  s.gainDb = regs_.F(Reg::Gain);
  s.blackLevel = regs_.F(Reg::BlackLevel);
  s.gamma = regs_.F(Reg::Gamma);
  s.gammaEnable = regs_.U(Reg::GammaEnable) != 0;
  for (uint32_t c = 0; c < 3; ++c) s.balance[c] = regs_.F(Reg::BalanceRatio, c);
  return s;
}

// Must add up as Produce does, which discards a buffer smaller than its payload. A 1000-byte image
// with one 8-byte chunk enabled needs 1000 + 8 + 8 + 8 = 1024 bytes. An unknown pixel format
// counts as an image of 0 bytes.
uint64_t Camera::PayloadSizeLocked() const {
  const PixelFormatInfo* format = FindPixelFormat(static_cast<uint32_t>(regs_.U(Reg::PixelFormat)));
  uint64_t size = format ? RowBytes(*format, regs_.U(Reg::Width)) * regs_.U(Reg::Height) : 0;
  if (regs_.U(Reg::ChunkModeActive)) {
    size += kTrailerBytes;  // the image chunk's trailer
    for (size_t i = 1; i < kChunkCount; ++i)
      if (regs_.U(Reg::ChunkEnable, static_cast<uint32_t>(i))) size += kChunks[i].length + kTrailerBytes;
  }
  return size;
}

// ---- stream ----

void Camera::StartStream(Producers::IFrameSink& sink) {
  std::thread previous;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!plugged_) KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + info_.id + " is unplugged").c_str());
    if (streaming_) KESTRAVON_THROW(KESTRAVON_ERR_BUSY, ("Camera " + info_.id + " streams already").c_str());
    // A stream stopped from its own thread leaves that thread unjoined here. It is joined outside
    // the lock, because it needs mutex_ to finish, and before thread_ is reassigned, because
    // assigning to a joinable std::thread terminates the program.
    previous = std::move(thread_);
  }
  if (previous.joinable()) previous.join();
  std::lock_guard<std::mutex> lock(mutex_);
  sink_ = &sink;
  streaming_ = true;
  stopThread_ = false;
  // The shared pointer keeps the camera alive as long as the thread runs. The new thread waits for
  // mutex_ until this function returns.
  thread_ = std::thread([self = shared_from_this()] { self->Run(); });
}

void Camera::StopStream() {
  std::thread running;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!streaming_) return;
    streaming_ = false;
    stopThread_ = true;
    StopAcquisitionLocked();
    // A sink may stop the stream from the acquisition thread, which cannot join itself. The thread
    // then stays in thread_ for the next StartStream to join.
    if (thread_.get_id() != std::this_thread::get_id()) running = std::move(thread_);
  }
  wake_.notify_all();
  if (running.joinable()) running.join();
  std::lock_guard<std::mutex> lock(mutex_);
  // Cleared after the join, so a frame in progress on the acquisition thread can still use the
  // sink.
  sink_ = nullptr;
}

// Takes mutex_, which is not recursive, so the caller must not hold it.
bool Camera::StopRequested() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopThread_;
}

void Camera::Run() {
  try {
    std::unique_lock<std::mutex> lock(mutex_);
    while (Step(lock)) {
    }
  } catch (...) {
    // A producer thread never lets an error escape; the stream simply ends.
  }
}

// One pass either waits or makes one frame. Lock is held on entry and on return. After each wait
// it returns true, so that Run starts over and checks every condition afresh, which also covers
// spurious wakeups.
bool Camera::Step(std::unique_lock<std::mutex>& lock) {
  if (stopThread_) return false;
  if (!acquiring_ || !plugged_) {
    wake_.wait(lock);
    return true;
  }
  const Clock::time_point now = Clock::now();
  const bool triggered = TriggerOn();
  if (triggered && triggers_.empty()) {
    wake_.wait(lock);
    return true;
  }
  const Clock::time_point due = triggered ? triggers_.front() : nextDue_;
  // A frame due within the quantum comes at once: sleeping that little would
  // cost more than the frame (the timestamps keep the schedule).
  if (due > now + kQuantum) {
    wake_.wait_until(lock, due);
    return true;
  }
  if (triggered) {
    triggers_.pop_front();
  } else {
    // The next time follows from the due time, not from now, so small delays do not add up. With a
    // 10 ms period, a frame due at 100 ms but made at 103 ms is followed by one at 110 ms.
    nextDue_ = due + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(PeriodUs()));
    if (nextDue_ < now) nextDue_ = now;  // a frame that ran late does not make the next ones hurry
  }

  // Automatic exposure, gain and white balance bring the scene to half its range.
  const double* means = scene_.SceneMeans();
  // The factor that lifts the mean of channel 1 to 0.5: a mean of 0.25 gives 2. The floor of 1e-3
  // prevents a division by zero on a black scene.
  const double wanted = 0.5 / std::max(means[1], 1e-3);
  if (const uint64_t mode = regs_.U(Reg::ExposureAuto)) {
    const double gain = std::pow(10.0, regs_.F(Reg::Gain) / 20.0);
    // 10000 us at 0 dB counts as factor 1, so a wanted factor of 2 gives 20000 us at 0 dB, and
    // about 10000 us at 6 dB.
    regs_.SetF(Reg::ExposureTime, std::clamp(10000.0 * wanted / gain, 10.0, 1e7));
    // Mode 1 adjusts once and switches itself off; other nonzero modes adjust again on each frame.
    // Gain and white balance do the same below.
    if (mode == 1) regs_.SetU(Reg::ExposureAuto, 0);
  }
  if (const uint64_t mode = regs_.U(Reg::GainAuto)) {
    const double exposure = regs_.F(Reg::ExposureTime) / 10000.0;
    // Uses the exposure just set above, so with both automatic the gain only moves when the
    // exposure hit a limit. A wanted factor of 2 at 10000 us gives 20 * log10(2), about 6 dB.
    regs_.SetF(Reg::Gain, std::clamp(20.0 * std::log10(std::max(wanted / exposure, 1e-6)), 0.0, 24.0));
    if (mode == 1) regs_.SetU(Reg::GainAuto, 0);
  }
  if (const uint64_t mode = regs_.U(Reg::BalanceWhiteAuto); mode && model_ == ModelKind::Color) {
    // Channel 1 is the reference and keeps ratio 1; the others are scaled to its mean. Means of
    // 0.2 and 0.4 give a ratio of 2.
    regs_.SetF(Reg::BalanceRatio, std::clamp(means[1] / std::max(means[0], 1e-3), 0.125, 8.0), 0);
    regs_.SetF(Reg::BalanceRatio, 1.0, 1);
    regs_.SetF(Reg::BalanceRatio, std::clamp(means[1] / std::max(means[2], 1e-3), 0.125, 8.0), 2);
    if (mode == 1) regs_.SetU(Reg::BalanceWhiteAuto, 0);
  }
  Recompute();

  Frame frame;
  frame.id = ++frameId_;
  frame.timestamp = ClockNs();
  frame.scene = SceneSettingsLocked();
  frame.chunkMode = regs_.U(Reg::ChunkModeActive) != 0;
  for (size_t i = 0; i < kChunkCount; ++i) frame.chunks[i] = regs_.U(Reg::ChunkEnable, static_cast<uint32_t>(i)) != 0;
  frame.packetSize = static_cast<uint32_t>(regs_.U(Reg::GevSCPSPacketSize));
  bool injected = false;
  // Each frame uses up at most one entry of each kind of fault, and several kinds can fall on the
  // same frame. A dropped frame has already taken its ID, so the receiver sees a gap.
  if (faults_.droppedFrames > 0) {
    --faults_.droppedFrames;
    frame.drop = true;
  }
  if (!faults_.incomplete.empty()) {
    frame.status = faults_.incomplete.front();
    faults_.incomplete.pop_front();
    injected = true;
  }
  if (!faults_.missingPackets.empty()) {
    frame.missingPackets = faults_.missingPackets.front();
    faults_.missingPackets.pop_front();
    injected = true;
  }
  if (faults_.crcFailures > 0) {
    --faults_.crcFailures;
    frame.badCrc = true;
    injected = true;
  }
  const uint64_t source = regs_.U(Reg::CounterEventSource);
  if (source == 1 || source == 2) regs_.SetU(Reg::CounterValue, regs_.U(Reg::CounterValue) + 1);
  const size_t queued = events_.size();
  if (regs_.U(Reg::EventNotification, 0)) QueueEventLocked(kEventExposureEnd, frame.id, {});
  if (injected && regs_.U(Reg::EventNotification, 1))
    QueueEventLocked(kEventError, frame.id, {0, 0, 0, kErrorInjected});
  // Zero means no frame limit is counting. The frame that reaches the limit is still produced
  // below, from its copied settings.
  if (framesLeft_ > 0 && --framesLeft_ == 0) StopAcquisitionLocked();
  const bool wakeEvents = events_.size() != queued;

  // Produce takes mutex_ itself and calls the sink, which may call back into the camera, so the
  // lock must be free here.
  lock.unlock();
  if (wakeEvents) eventWake_.notify_all();
  Producers::IFrameSink* full = Produce(frame);
  // Only free-running frames wait: a triggered camera has no schedule from which to count lost
  // frames.
  if (full && !triggered) WaitForBuffers(*full, lock);
  lock.lock();
  return true;
}

// Every buffer is taken: rather than make frames only to lose them, the
// camera waits for buffers to come back and counts the frames that fell due
// meanwhile as lost.
void Camera::WaitForBuffers(Producers::IFrameSink& sink, std::unique_lock<std::mutex>& lock) {
  sink.WaitForBuffers(kBufferWaitUs);
  uint64_t lost = 0;
  {
    lock.lock();
    const Clock::time_point now = Clock::now();
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(PeriodUs()));
    // With a 10 ms period, nextDue_ at 100 and now at 135, the frames of 100, 110 and 120 are
    // lost. The one of 130 is not, and is then moved to 135. Lost frames take IDs and count toward
    // the frame limit.
    while (acquiring_ && !stopThread_ && !TriggerOn() && nextDue_ + period <= now && lost < kMaxLostAtOnce) {
      ++frameId_;
      ++lost;
      nextDue_ += period;
      if (framesLeft_ > 0 && --framesLeft_ == 0) StopAcquisitionLocked();
    }
    if (nextDue_ < now) nextDue_ = now;
    if (stopThread_) lost = 0;  // the sink may be gone once the lock is released
    lock.unlock();
  }
  for (uint64_t i = 0; i < lost; ++i) sink.FrameLost();
}

// Returns the sink only when it had no free buffer, which tells Step to wait for one. Every other
// outcome, delivered or not, returns nullptr.
Producers::IFrameSink* Camera::Produce(Frame& frame) {
  if (frame.drop) return nullptr;  // an injected timeout: this frame never arrives
  scene_.Prepare(frame.scene);
  Producers::IFrameSink* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked after Prepare, so a stop requested during that work is noticed before the sink is
    // touched.
    if (stopThread_ || !sink_) return nullptr;
    sink = sink_;
  }
  const uint64_t imageSize = scene_.ImageSize();
  uint64_t payload = imageSize;
  if (frame.chunkMode) {
    payload += kTrailerBytes;
    for (size_t i = 1; i < kChunkCount; ++i)
      if (frame.chunks[i]) payload += kChunks[i].length + kTrailerBytes;
  }
  Producers::Buffer* buffer = sink->AcquireBuffer();
  if (!buffer) {
    sink->FrameLost();
    return sink;
  }
  // Waiting would not make the buffer larger, so the frame counts as lost and Step is not asked to
  // wait.
  if (buffer->size < payload) {
    sink->Discard(buffer);
    sink->FrameLost();
    return nullptr;
  }
  uint8_t* data = buffer->data;
  scene_.Render(frame.id, data);

  Producers::FrameInfo& info = buffer->info;
  info = Producers::FrameInfo{};
  // A packet size of 1500 leaves 1464 bytes of data. Sizes below 40 count as 40, which keeps the
  // divisor at 4 or more.
  const uint64_t perPacket = std::max<uint32_t>(frame.packetSize, kPacketHeaderBytes + 4) - kPacketHeaderBytes;
  // Rounds up: 3000 bytes at 1464 each take 3 packets.
  info.packets = (payload + perPacket - 1) / perPacket;
  if (frame.missingPackets > 0) {
    // The last packets of the image never came: their bytes stay zero.
    const uint64_t missing = std::min<uint64_t>(frame.missingPackets, info.packets);
    // Two missing packets of 1464 bytes blank the last 2928 bytes, at most the whole image. This
    // comes before the CRC below, which therefore matches the blanked image.
    const uint64_t lostBytes = std::min<uint64_t>(missing * perPacket, imageSize);
    std::memset(data + imageSize - lostBytes, 0, lostBytes);
    info.missingPackets = missing;
    info.incomplete = true;
    info.status = kStatusMissingPackets;
  }
  // An injected status overrides the missing-packets status set above, while the count of missing
  // packets stays.
  if (frame.status != 0) {
    info.incomplete = true;
    info.status = frame.status;
  }

  if (frame.chunkMode) {
    uint8_t* at = data + imageSize;
    // Each trailer follows its data, ID first and then length, so a reader can walk the chunks
    // backwards from the end of the payload.
    auto trailer = [&](uint32_t id, uint32_t length) {
      PutBigEndian(at, id, 4);
      PutBigEndian(at + 4, length, 4);
      at += kTrailerBytes;
    };
    trailer(kChunks[0].id, static_cast<uint32_t>(imageSize));
    const SceneSettings& s = frame.scene;
    for (size_t i = 1; i < kChunkCount; ++i) {
      if (!frame.chunks[i]) continue;
      uint64_t value = 0;
      switch (i) {
        case 1:
          value = frame.id;
          break;
        case 2:
          value = frame.timestamp;
          break;
        case 3:
          value = Bits(s.exposureUs);
          break;
        case 4:
          value = Bits(s.gainDb);
          break;
        case 5:
          value = s.width;
          break;
        case 6:
          value = s.height;
          break;
        case 7:
          value = s.offsetX;
          break;
        case 8:
          value = s.offsetY;
          break;
        case 9:
          value = s.pixelFormat;
          break;
        case kCrcChunk:
          // Covers the image bytes only, not the chunks before it.
          value = crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(imageSize));
          // Flipping all bits guarantees a mismatch.
          if (frame.badCrc) value ^= 0xFFFFFFFFu;
          break;
        default:
          break;
      }
      PutBigEndian(at, value, kChunks[i].length);
      at += kChunks[i].length;
      trailer(kChunks[i].id, kChunks[i].length);
    }
    info.payloadType = 4;  // chunk data: the image is the first chunk
    info.chunkLayout = Producers::ChunkLayout::GigEVision;
    info.chunkLayoutId = 1;
  }
  info.frameId = frame.id;
  info.timestamp = frame.timestamp;
  info.width = frame.scene.width;
  info.height = frame.scene.height;
  info.offsetX = frame.scene.offsetX;
  info.offsetY = frame.scene.offsetY;
  info.pixelFormat = frame.scene.pixelFormat;
  info.validPayloadSize = payload;
  sink->Deliver(buffer);
  return nullptr;
}

// ---- events ----

void Camera::QueueEventLocked(uint16_t eventId, uint64_t frameId, std::vector<uint8_t> data) {
  if (!eventsWanted_) return;
  Producers::DeviceEventData event;
  event.eventId = eventId;
  event.timestamp = ClockNs();
  event.payload = std::move(data);
  event.layout = Producers::EventLayout::GigEVision;
  // EVENTDATA_CMD with 64-bit IDs: header, 24-byte event item, data.
  constexpr uint32_t kItemBytes = 24;
  std::vector<uint8_t>& m = event.message;
  // Four bytes of data make a message of 8 + 24 + 4 = 36 bytes, whose length field says 28, as it
  // leaves out the 8-byte header.
  m.assign(8 + kItemBytes + event.payload.size(), 0);
  m[0] = 0x42;
  m[1] = 0x10;
  PutBigEndian(&m[2], 0x00C2, 2);
  PutBigEndian(&m[4], kItemBytes + event.payload.size(), 2);
  PutBigEndian(&m[6], ++requestId_ & 0xFFFF, 2);
  PutBigEndian(&m[8 + 2], eventId, 2);
  PutBigEndian(&m[8 + 8], frameId, 8);
  PutBigEndian(&m[8 + 16], event.timestamp, 8);
  // With no data, the index would lie one past the end of the message.
  if (!event.payload.empty()) std::memcpy(&m[8 + kItemBytes], event.payload.data(), event.payload.size());
  if (events_.size() >= kMaxQueuedEvents) events_.pop_front();
  events_.push_back(std::move(event));
}

void Camera::SendEvent(uint16_t eventId, const std::vector<uint8_t>& data) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The event carries the ID of the latest frame begun or counted as lost.
    QueueEventLocked(eventId, frameId_, data);
  }
  eventWake_.notify_all();
}

void Camera::SetEventListener(Producers::IDeviceEventListener* listener) {
  std::thread finished;
  {
    // This mutex comes before mutex_ wherever both are held. It is recursive so that a listener
    // can replace or remove itself from within its own callback.
    std::lock_guard<std::recursive_mutex> deliver(listenerMutex_);  // waits for a delivery in progress
    listener_ = listener;
    std::lock_guard<std::mutex> lock(mutex_);
    eventsWanted_ = listener != nullptr;
    if (!listener) events_.clear();
    if (eventStop_ && !listener) {
      // The thread serving the last listener ends; from its own delivery it
      // cannot be joined, and ends when that returns.
      *eventStop_ = true;
      eventStop_.reset();
      if (eventThread_.get_id() == std::this_thread::get_id())
        eventThread_.detach();
      else
        finished = std::move(eventThread_);
    }
    if (listener && !eventStop_) {
      // Each thread gets its own flag, so starting a new one cannot revive an old one that is
      // still ending.
      eventStop_ = std::make_shared<bool>(false);
      eventThread_ = std::thread([self = shared_from_this(), stop = eventStop_] { self->RunEvents(*stop); });
    }
  }
  eventWake_.notify_all();
  // Joined with both mutexes released, since the ending thread may need either of them to get out
  // of its loop.
  if (finished.joinable()) finished.join();
}

// Takes an event under mutex_ but delivers it under listenerMutex_ alone, so the camera keeps
// running during a slow callback. The stop flag is read and written under mutex_.
void Camera::RunEvents(const bool& stop) {
  try {
    for (;;) {
      Producers::DeviceEventData event;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        eventWake_.wait(lock, [&] { return stop || !events_.empty(); });
        if (stop) return;
        event = std::move(events_.front());
        events_.pop_front();
      }
      try {
        std::lock_guard<std::recursive_mutex> deliver(listenerMutex_);
        // The listener may have been removed between taking the event and getting here.
        if (listener_) listener_->OnDeviceEvent(event);
      } catch (...) {
        // The next event goes out as usual.
      }
    }
  } catch (...) {
    // A producer thread never lets an error escape.
  }
}

}  // namespace Kestravon::Virtual
