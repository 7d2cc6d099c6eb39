/*
 * Captures stack addresses through Boost.Stacktrace and turns them into names, files and lines on
 * demand. Capture and FrameCount touch only the addresses, while GetFrames, GetFrame and ToString
 * trigger the lookup. Copies of a trace point to one shared Frames object, so the lookup done for
 * one serves them all.
 */
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/StackTrace.h>

#include <boost/stacktrace.hpp>

#include <cstdint>
#include <limits>
#include <mutex>

namespace KestravonNET::Runtime {

struct StackTrace::Frames {
  explicit Frames(boost::stacktrace::stacktrace captured) : addresses(std::move(captured)) {}

  const std::vector<StackFrame>& Resolved() {
    // Concurrent first readers wait here until one of them has filled the vector; after that it is
    // only read, so no further lock is needed.
    std::call_once(resolveOnce, [this] {
      resolved.reserve(addresses.size());
      for (const boost::stacktrace::frame& captured : addresses) {
        // Every captured address is a return address, just past its call; the
        // byte before it belongs to the call, so that is what is looked up
        // (the return address can already lie on the next source line).
        const auto address = reinterpret_cast<std::uintptr_t>(captured.address());
        // A return address of 0x1005 is looked up as 0x1004. Zero is left as it is, because
        // subtracting one would wrap to the highest address.
        const boost::stacktrace::frame frame(
            address == 0 ? captured.address()
                         : reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(address - 1));
        // The line is a size_t; a number too large for int32_t becomes 0, the value for an unknown
        // line.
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

// A depth of 0 stores no frames, yet Frames still exists, so the readers need no null check for an
// empty trace.
StackTrace::StackTrace() : frames_(std::make_shared<Frames>(boost::stacktrace::stacktrace(0, 0))) {}

StackTrace::StackTrace(std::shared_ptr<Frames> frames) : frames_(std::move(frames)) {}

StackTrace StackTrace::Capture(size_t skipFrames) {
  // One more frame to skip: Capture itself.
  return StackTrace(std::make_shared<Frames>(boost::stacktrace::stacktrace(skipFrames + 1, kMaxFrames)));
}

// The cast cannot overflow, since a capture holds at most kMaxFrames, 256, addresses.
int32_t StackTrace::FrameCount() const { return static_cast<int32_t>(frames_->addresses.size()); }

std::vector<StackFrame> StackTrace::GetFrames() const { return frames_->Resolved(); }

StackFrame StackTrace::GetFrame(int32_t index) const {
  // Checked before Resolved(), so a bad index costs no symbol lookup.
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
