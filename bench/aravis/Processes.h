#pragma once
// The processes of the comparison: a child run to its end with its output
// and CPU time, and the network namespace they all run in (the camera
// simulator is the test support's, Kestravon/Testing/CameraSimulator.h).

#include <string>
#include <vector>

namespace Bench {

// A window of a child's steady state: from `from` to `to` seconds after a
// thread of the given name appears in it.
struct SteadyWindow {
  std::string thread;
  double from = 0;
  double to = 0;
};

struct Finished {
  int status = -1;  // the exit status, -1 when it did not exit normally
  std::string output;
  double cpuSeconds = 0;  // user and system time of the child
  double wallSeconds = 0;
  // The CPU time the child's threads used in the steady window (from the
  // scheduler's nanosecond counts of each thread alive at its end), and
  // whether the window was seen.
  double steadyCpuSeconds = 0;
  bool steady = false;
};

// Runs a program (found on PATH) with the environment changes given as
// "NAME=value", collects its standard output and its CPU time, and, given a
// window, the CPU time of its steady state.
Finished Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
             const SteadyWindow* window = nullptr);

// Runs this program again in a new network namespace with loopback up; does
// not return. Needs root.
[[noreturn]] void ReenterInNamespace(int argc, char** argv);

}  // namespace Bench
