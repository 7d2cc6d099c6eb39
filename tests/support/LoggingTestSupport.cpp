/*
 * Changes process-wide state for a test and puts it back, and runs test bodies in forked children
 * whose output comes back as strings. The scoped classes record the old state in the constructor
 * and restore it in the destructor; the file system calls there take an error_code, because an
 * exception leaving a destructor would end the process. RunInChild builds on the rest: a TempDir
 * holds two capture files, the child writes to them through descriptors 1 and 2, and the parent
 * reads them back once waitpid has reported the child's end.
 */
#include "LoggingTestSupport.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace KestravonTest {

namespace {
// Reads errno, so it has to follow the failed call directly.
[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }
}  // namespace

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, which is why it gets a mutable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "kestravon-logging-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) Fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // An unset variable leaves old_ empty and is unset again later, while one set to "" is restored
  // as "".
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value)
    ::setenv(name_.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    ::setenv(name_.c_str(), old_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& directory)
    : old_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(old_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ChildResult RunInChild(const std::filesystem::path& directory, const std::function<int()>& body,
                       std::optional<uid_t> user) {
  TempDir capture;
  const std::string outPath = (capture / "stdout").string();
  const std::string errPath = (capture / "stderr").string();
  // fork copies unflushed buffers, and the child would write the parent's pending text into its
  // own capture.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    // Opened before the user changes, since mkdtemp makes the folder accessible to its owner only.
    // Exit codes 90 to 92 name the setup step that failed.
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(90);
    ::close(out);
    ::close(err);
    if (::chdir(directory.c_str()) != 0) ::_exit(91);
    if (user) {
      // The group goes first: after setuid the process may lack the right to change it.
      if (::setgid(*user) != 0 || ::setuid(*user) != 0) ::_exit(92);
      // Changing the user makes the process undumpable, which keeps the leak
      // checker from inspecting it at exit.
      ::prctl(PR_SET_DUMPABLE, 1);
    }
    int code = 0;
    try {
      code = body();
    } catch (const std::exception& e) {
      std::cout << "threw: " << e.what() << std::endl;
      code = 1;
    }
    std::cout.flush();
    // exit does not unwind the stack, so the child's copy of capture is not destroyed and the
    // files stay for the parent.
    std::exit(code);
  }

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) Fail("waitpid");
  ChildResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(outPath).value_or("");
  result.err = ReadFile(errPath).value_or("");
  return result;
}

}  // namespace KestravonTest
