#pragma once
// The stream of an Aravis device. Aravis fills the library's own buffers:
// each empty buffer the sink lends is wrapped (arv_buffer_new_full) and
// pushed to Aravis's stream, so the frame lands where the image will read it
// and nothing is copied, unless Aravis places the image data behind
// something else in the buffer (a multi-part layout), when it is moved to
// the buffer's start. A thread of the stream takes Aravis's filled buffers,
// describes them (FrameFacts.h), adds the packet counts of the stream since
// the frame before, and delivers them; it lends Aravis every buffer the sink
// frees, and reports each frame Aravis had no buffer for, or lost, as lost.

#include <Kestravon/Producer.h>

#include "producers/aravis/AravisDevice.h"
#include "producers/aravis/FrameFacts.h"
#include "producers/aravis/Glib.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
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

  void Run();
  void Lend();
  void Deliver(ArvBuffer* filled);
  // The growth of a statistics entry since it was last read.
  uint64_t Growth(Counter& counter);

  std::shared_ptr<DeviceLink> link_;
  Object<ArvStream> stream_;
  Producers::IFrameSink* sink_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::unordered_set<Producers::Buffer*> lent_;  // with Aravis; the thread's alone while it runs
  std::optional<BufferFacts> geometry_;          // of the last complete frame
  Counter received_, missing_, resent_, underruns_, missingFrames_;
};

}  // namespace Kestravon::Aravis
