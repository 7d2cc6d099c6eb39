#pragma once
// One data stream of a camera: the buffer pool, the queue of filled buffers
// and how it is served (the five buffer handling modes), the stream's
// counters and its transport-layer features.
//
// Buffers. Each acquisition allocates a pool of buffers of the payload size.
// Empty buffers wait in the input pool; the producer fills one and hands it
// back; it waits in the output queue until the application takes it as an
// image. The image gives it back to the input pool when its last holder lets
// go. A buffer is shared memory: an image still held after the acquisition
// ended keeps its buffer, which goes when the image does.
//
// Modes. OldestFirst serves the output queue first in, first out and drops a
// new frame when no empty buffer is left (an underrun); OldestFirstOverwrite
// fills the oldest waiting buffer instead; NewestFirst and
// NewestFirstOverwrite serve last in, first out; NewestOnly keeps only the
// newest filled buffer waiting and returns the others to the input pool.

#include <Kestravon/Producer.h>

#include "device/TransportLayer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kestravon::Detail {

enum class BufferHandlingMode : int64_t {
  OldestFirst = 0,
  OldestFirstOverwrite = 1,
  NewestFirst = 2,
  NewestFirstOverwrite = 3,
  NewestOnly = 4,
};

// The memory of one buffer and what the producer reported about its contents.
struct StreamBuffer {
  StreamBuffer(uint64_t size, uint64_t generation);
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  uint8_t* memory;
  Producers::Buffer view;  // what the producer fills
  uint64_t generation;     // the acquisition it belongs to
};

// Why a wait for a filled buffer ended without one.
enum class WaitEnd { Buffer, Timeout, Stopped, NotRunning, Removed };

class Stream : public Producers::IFrameSink, public TLValues, public std::enable_shared_from_this<Stream> {
 public:
  // id: the stream's transport-layer ID; tlType its entry of StreamType.
  Stream(std::string id, const std::string& tlType);
  ~Stream() override;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  GenApi::NodeMap& TLNodeMap() { return tlNodeMap_->Map(); }

  // Allocates the pool for this payload size and starts the producer's stream.
  // onFilled runs, outside the stream's lock, after each delivered buffer.
  void Start(std::unique_ptr<Producers::IStream> stream, uint64_t payloadSize, std::function<void()> onFilled);
  // Stops the producer's stream, wakes every waiter and empties the queues.
  // Buffers held by images stay with them.
  void Stop();
  bool Running() const { return running_.load(); }
  // The camera is gone: waiters wake with WaitEnd::Removed.
  void MarkRemoved();

  // While set, Next leaves filled buffers to TryNext (image events take them).
  void SetEventsTakeBuffers(bool take);
  // Takes the next filled buffer by the handling mode; timeoutMs all ones waits forever.
  WaitEnd Next(uint64_t timeoutMs, std::shared_ptr<StreamBuffer>& buffer);
  // Takes a filled buffer if one waits, without blocking.
  std::shared_ptr<StreamBuffer> TryNext();
  // Gives a buffer back to the input pool (a buffer of an earlier acquisition is dropped).
  void GiveBack(const std::shared_ptr<StreamBuffer>& buffer);
  // Counts a delivered buffer that failed its CRC check (incomplete ones
  // are counted as they arrive).
  void CountFailed();
  bool CrcCheckEnabled() { return GetNumber(TLFeature::Stream_StreamCRCCheckEnable) != 0; }

  // IFrameSink
  Producers::Buffer* AcquireBuffer() override;
  void Deliver(Producers::Buffer* buffer) override;
  void Discard(Producers::Buffer* buffer) override;
  void FrameLost() override;
  bool WaitForBuffers(uint64_t timeoutUs) override;

  // TLValues
  int64_t GetNumber(TLFeature feature) override;
  std::string GetString(TLFeature feature) override;
  void SetNumber(TLFeature feature, int64_t value) override;
  std::pair<int64_t, int64_t> GetBounds(TLFeature feature) override;

 private:
  BufferHandlingMode Mode() const;
  std::shared_ptr<StreamBuffer> Find(Producers::Buffer* buffer);
  std::shared_ptr<StreamBuffer> PopLocked();

  const std::string id_;
  const int64_t tlType_;

  mutable std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable freed_;  // a producer waits for empty buffers
  uint64_t bufferWaiters_ = 0;
  std::atomic<bool> running_{false};
  bool removed_ = false;
  bool eventsTake_ = false;
  uint64_t generation_ = 0;
  std::vector<std::shared_ptr<StreamBuffer>> pool_;  // every buffer of this acquisition
  std::deque<std::shared_ptr<StreamBuffer>> input_;
  std::deque<std::shared_ptr<StreamBuffer>> output_;
  std::unique_ptr<Producers::IStream> producerStream_;
  std::function<void()> onFilled_;
  uint64_t waiters_ = 0;

  // Counters since the stream object was made.
  std::atomic<int64_t> underruns_{0};
  std::atomic<int64_t> failed_{0};
  std::atomic<int64_t> packets_{0};
  std::atomic<int64_t> missingPackets_{0};
  std::atomic<int64_t> resentPackets_{0};
  std::atomic<int64_t> countResult_{0};

  std::unique_ptr<TransportLayerNodeMap> tlNodeMap_;
};

}  // namespace Kestravon::Detail
