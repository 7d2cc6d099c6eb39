#pragma once
// The stream of an Aravis device. Aravis fills the library's own buffers:
// each empty buffer the sink lends is wrapped (arv_buffer_new_full, once per
// buffer) and pushed to Aravis's stream, so the frame lands where the image
// will read it and nothing is copied, unless Aravis places the image data
// behind something else in the buffer (a multi-part layout), when it is
// moved to the buffer's start.
//
// Aravis's receiving thread calls back when a buffer is filled: the frame is
// described there (FrameFacts.h) with the packet counts of the stream since
// the frame before and delivered, frames Aravis had no buffer for, or lost,
// are reported lost, and Aravis gets buffers again up to a few (the others
// wait in the library, where a handling mode that overwrites waiting frames
// finds them). When Aravis is left without a buffer, no frame calls back: a
// thread of the stream then waits for the sink to free buffers and lends them.

#include <Kestravon/Producer.h>

#include "producers/aravis/AravisDevice.h"
#include "producers/aravis/FrameFacts.h"
#include "producers/aravis/Glib.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace Kestravon::Aravis {

class AravisStream : public Producers::IStream {
 public:
  explicit AravisStream(std::shared_ptr<DeviceLink> link);
  ~AravisStream() override;

  // 0: the producer cannot tell without the device's node map, which the
  // library reads instead.
  uint64_t PayloadSize() override { return 0; }
  void Start(Producers::IFrameSink& sink) override;
  void Stop() override;

 private:
  struct Counter {
    int id = -1;  // Aravis's statistics entry, -1 when the stream has none of that name
    uint64_t seen = 0;
  };

  static void OnAravis(void* self, ArvStreamCallbackType type, ArvBuffer* buffer);
  // On Aravis's thread: a filled buffer.
  void Filled(ArvBuffer* filled);
  void Describe(ArvBuffer* filled, Producers::Buffer& buffer);
  // Lends Aravis buffers of the sink up to kLentToAravis; false when Aravis has none.
  bool Lend();
  bool LendLocked();
  void ReportLosses();
  void Rescue();
  // The growth of a statistics entry since it was last read.
  uint64_t Growth(Counter& counter);

  std::shared_ptr<DeviceLink> link_;
  // Aravis's stream, from Start until its last reference is gone in Stop
  // (Aravis may still call back while it is being finalized).
  ArvStream* stream_ = nullptr;
  Producers::IFrameSink* sink_ = nullptr;

  std::mutex mutex_;                             // everything below
  std::unordered_set<Producers::Buffer*> lent_;  // with Aravis
  struct Wrapper {
    ArvBuffer* buffer = nullptr;  // ours: one reference
    uint8_t* data = nullptr;      // the memory it wraps
    uint64_t size = 0;
  };
  std::unordered_map<Producers::Buffer*, Wrapper> wrappers_;
  std::optional<BufferFacts> geometry_;  // of the last sound frame
  Counter received_, missing_, resent_, underruns_, missingFrames_, sizeMismatches_;
  std::condition_variable starved_;
  bool starving_ = false;
  bool stop_ = false;
  std::thread rescuer_;
};

}  // namespace Kestravon::Aravis
