#pragma once
// The stack of a thread at one moment. Capturing takes only the return
// addresses; function names, source files and lines are looked up from the
// debug information on the first read, and kept.

#include <KestravonNET/Runtime/Export.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KestravonNET::Runtime {

class KESTRAVONNET_API StackFrame {
 public:
  StackFrame() = default;
  StackFrame(std::string method, std::string fileName, int32_t lineNumber)
      : method_(std::move(method)), fileName_(std::move(fileName)), lineNumber_(lineNumber) {}

  // The function's name; empty when it cannot be found.
  const std::string& GetMethod() const { return method_; }
  // The source file and line; empty and 0 where the debug information has none.
  const std::string& GetFileName() const { return fileName_; }
  int32_t GetFileLineNumber() const { return lineNumber_; }

 private:
  std::string method_;
  std::string fileName_;
  int32_t lineNumber_ = 0;
};

class KESTRAVONNET_API StackTrace {
 public:
  // A trace without frames.
  StackTrace();

  // The calling thread's stack, starting at the caller of Capture, after
  // skipping skipFrames more frames; at most kMaxFrames frames.
  static StackTrace Capture(size_t skipFrames = 0);
  static constexpr size_t kMaxFrames = 256;

  int32_t FrameCount() const;
  std::vector<StackFrame> GetFrames() const;
  // IndexOutOfRangeException outside 0 to FrameCount() - 1.
  StackFrame GetFrame(int32_t index) const;

  // One line per frame, innermost first: "   at <method>", then
  // " in <file>:line <line>" where the source is known, then a line feed.
  std::string ToString() const;

 private:
  struct Frames;
  explicit StackTrace(std::shared_ptr<Frames> frames);
  // Copies share the frames and their resolution.
  std::shared_ptr<Frames> frames_;
};

}  // namespace KestravonNET::Runtime
