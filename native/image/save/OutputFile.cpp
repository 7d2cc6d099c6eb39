#include "image/save/OutputFile.h"

#include <Kestravon/CodePage.h>
#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace Kestravon::Detail {
namespace {

constexpr size_t kStreamBuffer = 64 << 10;
constexpr int kTempAttempts = 64;

std::atomic<uint32_t> tempCounter{0};

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

OutputFile::OutputFile(const std::string& fileName) : name_(fileName) {
  if (fileName.empty()) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "The image file name is empty");
  target_ = CodePage::AnsiToUtf8(fileName);
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    Fail(KESTRAVON_ERR_IO, "Cannot write image file", "the path is a directory");
  }
  const std::string directory = DirectoryOf(target_);
  int fd = -1;
  int lastErrno = 0;
  for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
    tempPath_ = directory + ".kvsave-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++) + ".tmp";
    fd = ::open(tempPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    lastErrno = errno;
    if (fd < 0 && lastErrno != EEXIST) break;
  }
  if (fd < 0) {
    tempPath_.clear();
    Fail(KESTRAVON_ERR_IO, "Cannot create image file", std::strerror(lastErrno));
  }
  stream_ = ::fdopen(fd, "w+b");
  if (stream_ == nullptr) {
    lastErrno = errno;
    ::close(fd);
    Discard();
    Fail(KESTRAVON_ERR_IO, "Cannot create image file", std::strerror(lastErrno));
  }
  std::setvbuf(stream_, nullptr, _IOFBF, kStreamBuffer);
}

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

void OutputFile::Write(const void* data, uint64_t size) {
  if (size != 0 && std::fwrite(data, 1, size, stream_) != size) {
    Fail(KESTRAVON_ERR_IO, "Cannot write image file", std::strerror(errno));
  }
}

void OutputFile::Commit() {
  const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
  const int flushErrno = errno;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!flushed || !closed) Fail(KESTRAVON_ERR_IO, "Cannot write image file", std::strerror(flushErrno));
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    Fail(KESTRAVON_ERR_IO, "Cannot write image file", std::strerror(errno));
  }
  committed_ = true;
}

void OutputFile::Fail(Error error, const std::string& what, const std::string& detail) const {
  const std::string message = what + " '" + name_ + "': " + detail;
  KESTRAVON_THROW(error, message.c_str());
}

void OutputFile::Discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

}  // namespace Kestravon::Detail
