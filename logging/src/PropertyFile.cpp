#include "PropertyFile.h"

#include <Kestravon/Limits.h>

#include "PropertyExpansion.h"
#include "ServiceState.h"

#include <boost/filesystem.hpp>
#include <log4cpp/Configurator.hh>
#include <log4cpp/PropertyConfigurator.hh>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace CPPLogger::Detail {

namespace {

constexpr const char* kConfigureProblem = "Configure Problem!!! ";
constexpr size_t kMaxBytes = Kestravon::Limits::kMaxLogPropertyBytes;

std::string TooLarge(const std::string& fileName) {
  return "Property file " + fileName + " exceeds " + std::to_string(kMaxBytes) + " bytes";
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void FailWithErrno(const char* what) {
  throw log4cpp::ConfigureFailure(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

void ApplyConfiguration(const std::string& text) {
  // log4cpp's installed interface configures from a file name only; an
  // anonymous in-memory file keeps the expanded text off the disk.
  FileDescriptor fd(::memfd_create("log4cpp.property", MFD_CLOEXEC));
  if (fd.get() < 0) FailWithErrno("Cannot hold the expanded properties");
  for (size_t written = 0; written < text.size();) {
    const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWithErrno("Cannot hold the expanded properties");
    }
    written += static_cast<size_t>(n);
  }
  // Opening the descriptor's /proc entry opens the file anew, from its start.
  log4cpp::PropertyConfigurator::configure("/proc/self/fd/" + std::to_string(fd.get()));
}

void ConfigureFromPropertyFile(const std::string& fileName) {
  if (fileName.empty()) return;
  // Only a regular file is read: a FIFO would block, a directory or device
  // is no property file.
  boost::system::error_code error;
  const boost::filesystem::file_status status = boost::filesystem::status(fileName, error);
  if (error || status.type() != boost::filesystem::regular_file) return;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return;
  try {
    const uint64_t size = boost::filesystem::file_size(fileName, error);
    if (!error && size > kMaxBytes) throw log4cpp::ConfigureFailure(TooLarge(fileName));
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] != '#') {
        ExpandedLine expanded = ExpandLine(line, kMaxBytes - std::min<size_t>(kMaxBytes, text.size()));
        if (expanded.expanded) {
          line = WithPortableSeparators(expanded.text);
          if (!PrepareLogFile(line)) State().logFileUsable = false;
        }
      }
      text += line;
      text += '\n';
      if (text.size() > kMaxBytes) throw log4cpp::ConfigureFailure(TooLarge(fileName));
    }
    // A read error part way (a failing disk) leaves
    // the file unreadable: nothing is configured and nothing reported.
    if (in.bad()) return;
    ApplyConfiguration(text);
  } catch (const log4cpp::ConfigureFailure& e) {
    std::cout << kConfigureProblem << e.what() << std::endl;
  }
}

}  // namespace CPPLogger::Detail
