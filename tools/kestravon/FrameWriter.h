#pragma once
// The worker threads behind `acquire`: they convert, save and shrink frames
// into the contact sheet while the acquisition thread only copies each frame
// and gives its buffer back to the stream, so saving does not hold the
// camera back. The queue is bounded in bytes; when the workers fall behind
// that far, Submit waits (and the camera's frames show up as lost).

#include <KestravonNET/IManagedImage.h>
#include <KestravonNET/ImageEnums.h>
#include <KestravonNET/PixelFormatEnums.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace KestravonTool {

class ContactSheet;

struct FramePlan {
  std::optional<KestravonNET::PixelFormatEnums> convert;
  KestravonNET::ColorProcessingAlgorithm algorithm = KestravonNET::ColorProcessingAlgorithm::DEFAULT;
  std::string saveFolder;  // empty: not saved
  std::string extension;   // of the saved files: "png", "jpg", ...
  KestravonNET::ImageFileFormat fileFormat = KestravonNET::ImageFileFormat::Png;
};

class FrameWriter {
 public:
  // threads 0: one per processor.
  FrameWriter(FramePlan plan, ContactSheet* sheet, unsigned threads = 0, uint64_t queueBytes = uint64_t{512} << 20);
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Hands a frame the caller no longer uses (a copy that owns its pixels) to
  // the workers. Rethrows the first error a worker met.
  void Submit(std::shared_ptr<KestravonNET::IManagedImage> frame, uint64_t index);
  // Waits for every frame submitted, stops the workers and rethrows the
  // first error one of them met.
  void Finish();

  uint64_t Saved() const;
  // The file name of the frame with this index: <folder>/frame-000001.<extension>.
  std::string FileName(uint64_t index) const;

 private:
  struct Job {
    std::shared_ptr<KestravonNET::IManagedImage> frame;
    uint64_t index;
    uint64_t bytes;
  };
  void Work();
  void Process(Job& job);

  FramePlan plan_;
  ContactSheet* sheet_;
  uint64_t queueBytes_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;  // a job waits, or the end
  std::condition_variable room_;   // the queue has room again
  std::deque<Job> queue_;
  uint64_t queuedBytes_ = 0;
  uint64_t saved_ = 0;
  bool closing_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> workers_;
};

}  // namespace KestravonTool
