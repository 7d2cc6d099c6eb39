#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/StackTrace.h>

#include <boost/stacktrace.hpp>

#include <limits>
#include <mutex>

namespace KestravonNET::Runtime {

struct StackTrace::Frames {
  explicit Frames(boost::stacktrace::stacktrace captured) : addresses(std::move(captured)) {}

  const std::vector<StackFrame>& Resolved() {
    std::call_once(resolveOnce, [this] {
      resolved.reserve(addresses.size());
      for (const boost::stacktrace::frame& frame : addresses) {
        const size_t line = frame.source_line();
        resolved.emplace_back(
            frame.name(), frame.source_file(),
            line > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? 0 : static_cast<int32_t>(line));
      }
    });
    return resolved;
  }

  boost::stacktrace::stacktrace addresses;
  std::once_flag resolveOnce;
  std::vector<StackFrame> resolved;
};

StackTrace::StackTrace() : frames_(std::make_shared<Frames>(boost::stacktrace::stacktrace(0, 0))) {}

StackTrace::StackTrace(std::shared_ptr<Frames> frames) : frames_(std::move(frames)) {}

StackTrace StackTrace::Capture(size_t skipFrames) {
  // One more frame to skip: Capture itself.
  return StackTrace(std::make_shared<Frames>(boost::stacktrace::stacktrace(skipFrames + 1, kMaxFrames)));
}

int32_t StackTrace::FrameCount() const { return static_cast<int32_t>(frames_->addresses.size()); }

std::vector<StackFrame> StackTrace::GetFrames() const { return frames_->Resolved(); }

StackFrame StackTrace::GetFrame(int32_t index) const {
  if (index < 0 || index >= FrameCount()) throw IndexOutOfRangeException();
  return frames_->Resolved()[static_cast<size_t>(index)];
}

std::string StackTrace::ToString() const {
  std::string text;
  for (const StackFrame& frame : frames_->Resolved()) {
    text += "   at ";
    text += frame.GetMethod();
    if (!frame.GetFileName().empty()) {
      text += " in ";
      text += frame.GetFileName();
      text += ":line ";
      text += std::to_string(frame.GetFileLineNumber());
    }
    text += '\n';
  }
  return text;
}

}  // namespace KestravonNET::Runtime
