/*
 * Computes acquisition times and rates and reports them on a stream. On a terminal, Update redraws
 * one status line at limited intervals; elsewhere it prints a whole line each time the frame count
 * reaches the next mark. Finish writes the closing state once.
 */
#include "Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace KestravonTool {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string Fixed(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

}  // namespace

// Runs on with the clock until there is a frame, then stops at last_, so waiting after it does not
// count.
double FrameCounter::Seconds() const {
  if (frames_ == 0) return std::chrono::duration<double>(Clock::now() - start_).count();
  return std::chrono::duration<double>(last_ - start_).count();
}

double FrameCounter::FramesPerSecond() const {
  if (frames_ < 2) return 0.0;
  const double seconds = std::chrono::duration<double>(last_ - first_).count();
  // Frames are one more than the intervals between them: 11 frames over 2 seconds give 10 / 2 = 5
  // fps.
  return seconds > 0 ? static_cast<double>(frames_ - 1) / seconds : 0.0;
}

// A line is due every tenth of the total, at least one frame apart: 50 frames give steps of 5, 7
// frames steps of 1. Without a total the step is 100.
Progress::Progress(std::ostream& err, bool terminal, uint64_t total)
    : err_(err), terminal_(terminal), total_(total), nextLine_(total > 0 ? std::max<uint64_t>(1, total / 10) : 100) {}

// TERM is checked too, because Draw needs a terminal that understands escape sequences.
bool Progress::StandardErrorIsTerminal() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDERR_FILENO) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
}

void Progress::Update(const FrameCounter& counter) {
  if (terminal_) {
    const auto now = FrameCounter::Clock::now();
    if (now < nextDraw_) return;
    nextDraw_ = now + kRedrawInterval;
    Draw(counter);
  } else if (counter.Frames() >= nextLine_) {
    nextLine_ += total_ > 0 ? std::max<uint64_t>(1, total_ / 10) : 100;
    Line(counter);
  }
}

void Progress::Finish(const FrameCounter& counter) {
  if (finished_) return;
  finished_ = true;
  if (terminal_) {
    // Drawn regardless of the redraw interval, so the final counts are the ones that stay.
    Draw(counter);
    err_ << '\n';
  } else if (counter.Frames() != printedAt_ || counter.Frames() == 0) {
    // The last line unless it was just printed.
    Line(counter);
  }
  err_.flush();
}

void Progress::Draw(const FrameCounter& counter) {
  std::string bar;
  if (total_ > 0) {
    // 45 of 100 frames fill 13 of 30 places. The cap keeps the count of dots from going negative
    // when more frames arrive than total_.
    const auto filled = static_cast<int>(std::min<uint64_t>(kBarWidth, counter.Frames() * kBarWidth / total_));
    bar = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
          std::to_string(counter.Frames()) + "/" + std::to_string(total_);
  } else {
    bar = std::to_string(counter.Frames()) + " frames";
  }
  // Returns to the line start and erases it, so a shorter text leaves no remains. With no newline,
  // the flush makes it appear.
  err_ << "\r\033[K" << bar << "  " << Fixed(counter.FramesPerSecond(), 1) << " fps  incomplete "
       << counter.Incomplete() << "  lost " << counter.Lost() << std::flush;
}

void Progress::Line(const FrameCounter& counter) {
  printedAt_ = counter.Frames();
  err_ << "acquired " << counter.Frames();
  if (total_ > 0) err_ << "/" << total_;
  err_ << " frames, " << Fixed(counter.FramesPerSecond(), 1) << " fps, " << counter.Incomplete() << " incomplete, "
       << counter.Lost() << " lost\n";
}

}  // namespace KestravonTool
