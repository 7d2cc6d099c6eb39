#pragma once
// The progress of an acquisition and its closing summary: a bar redrawn in
// place on a terminal, plain lines at every tenth of the count otherwise, and
// the frame counts and rate the loop keeps.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace KestravonTool {

// What the acquisition loop counts, frame by frame. Lost frames are the gaps
// in the frame IDs the camera numbers its frames with.
class FrameCounter {
 public:
  using Clock = std::chrono::steady_clock;

  void Start() { start_ = Clock::now(); }
  void Frame(uint64_t frameId, bool incomplete) {
    const Clock::time_point now = Clock::now();
    if (frames_ == 0) first_ = now;
    last_ = now;
    if (lastId_ && frameId > *lastId_ + 1) lost_ += frameId - *lastId_ - 1;
    lastId_ = frameId;
    ++frames_;
    if (incomplete) ++incomplete_;
  }
  void Timeout() { ++timeouts_; }

  uint64_t Frames() const { return frames_; }
  uint64_t Incomplete() const { return incomplete_; }
  uint64_t Lost() const { return lost_; }
  uint64_t Timeouts() const { return timeouts_; }
  // From the start to the last frame.
  double Seconds() const;
  // The rate between the first and the last frame: the camera's rate, not
  // diluted by the time it took to start.
  double FramesPerSecond() const;

 private:
  Clock::time_point start_ = Clock::now();
  Clock::time_point first_{};
  Clock::time_point last_{};
  std::optional<uint64_t> lastId_;
  uint64_t frames_ = 0;
  uint64_t incomplete_ = 0;
  uint64_t lost_ = 0;
  uint64_t timeouts_ = 0;
};

class Progress {
 public:
  // total 0: until stopped. A bar on a terminal, lines otherwise.
  Progress(std::ostream& err, bool terminal, uint64_t total);
  // Cheap: redraws at most ten times a second, prints a line at every tenth.
  void Update(const FrameCounter& counter);
  // The final state, once.
  void Finish(const FrameCounter& counter);

  // Whether standard error is a terminal that can redraw a line.
  static bool StandardErrorIsTerminal();

 private:
  void Draw(const FrameCounter& counter);
  void Line(const FrameCounter& counter);

  std::ostream& err_;
  bool terminal_;
  uint64_t total_;
  uint64_t nextLine_;
  FrameCounter::Clock::time_point nextDraw_{};
  bool finished_ = false;
  uint64_t printedAt_ = 0;
};

}  // namespace KestravonTool
