#pragma once
// What every command of the tool shares: its exit codes, the usage error, the
// output streams and the entry point that parses and runs a command.

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace KestravonTool {

// 0 success, 1 usage (bad arguments, unknown camera address syntax), 2 device
// or feature error (a KestravonException, an unknown feature, a value out of
// range, a camera that is not there).
enum ExitCode : int { kSuccess = 0, kUsage = 1, kDeviceError = 2 };

// Bad arguments found after parsing (a value that does not fit the command).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure of the tool's own making at device or feature level, reported
// like a KestravonException (exit code 2).
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the command line, runs the command and returns its exit code;
// every failure is reported on err.
int Run(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace KestravonTool
