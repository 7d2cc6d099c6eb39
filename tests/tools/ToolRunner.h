#pragma once
// Runs the kestravon tool as a child process, with its standard output and
// error captured and the environment given added to the test's own.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KestravonTest {

struct ToolRun {
  int exitCode = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Arguments after the program name; env entries override the test's.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& env = {},
                const std::string& workingDirectory = "");

// A folder of its own under the temporary folder, removed with the object.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes the bytes to a file in the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace KestravonTest
