#pragma once
// Ctrl-C (SIGINT) and SIGTERM end a running command cleanly: the handler only
// raises a flag, and the loops that wait look at it between short waits, so
// acquisition ends, the camera is de-initialised and the summary printed.

namespace KestravonTool {

class StopSignal {
 public:
  // Installs the handlers while the object lives; the previous ones return after.
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  static bool Requested();
};

}  // namespace KestravonTool
