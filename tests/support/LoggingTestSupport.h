#pragma once
// Fixtures for the logging service's tests: temporary directories, scoped
// environment and current directory, and child processes. The logger is
// constructed once per process from the property file in the current
// directory, so every test of its construction runs in a child of its own.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace KestravonTest {

// A new empty directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets (value) or removes (nullopt) an environment variable, restoring it on destruction.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Changes the current directory, restoring it on destruction.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::filesystem::path& directory);
  ~ScopedCurrentDirectory();
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

void WriteFile(const std::filesystem::path& path, const std::string& text);
// The file's content; nullopt when there is no such file.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

struct ChildResult {
  int exitCode = -1;  // -1 when the child did not exit normally
  std::string out;    // what it wrote to standard output
  std::string err;    // and to standard error
};

// The user nobody: a child running as it cannot open a file it does not own
// that has no write permission, which root always can.
inline constexpr uid_t kNobody = 65534;

// Runs body in a forked child process whose current directory is directory,
// optionally as another user, with standard output and error captured. The
// child ends through std::exit with body's result, so static destructors run
// (the logger shuts down as at any process exit); a body that throws prints
// "threw: <what>" and ends with 1.
ChildResult RunInChild(const std::filesystem::path& directory, const std::function<int()>& body,
                       std::optional<uid_t> user = std::nullopt);

}  // namespace KestravonTest
