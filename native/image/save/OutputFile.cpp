#include "image/save/OutputFile.h"

#include <Kestravon/CodePage.h>
#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace Kestravon::Detail {
namespace {

constexpr size_t kStreamBuffer = 64 << 10;
constexpr int kTempAttempts = 64;
// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

std::atomic<uint32_t> tempCounter{0};

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // The slash is kept: "a/b.png" gives "a/", while "b.png" gives an empty string, so the temporary
  // name is relative to the working directory.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once symbolic links in its last component are
// followed; it need not exist yet (a dangling link names the file to create).
// Returns an errno value on failure, 0 on success.
int FollowLinks(std::string& path) {
  std::vector<char> buffer(PATH_MAX + 1);
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (hop == kMaxLinks) return ELOOP;
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return errno;
    if (static_cast<size_t>(length) >= buffer.size()) return ENAMETOOLONG;
    std::string destination(buffer.data(), static_cast<size_t>(length));
    path =
        !destination.empty() && destination.front() == '/' ? std::move(destination) : DirectoryOf(path) + destination;
  }
  return ELOOP;
}

// The stream's functions over the temporary file (a stdio stream over a
// descriptor would forget why a write failed once a codec has handled it).
ssize_t SinkRead(void* cookie, char* data, size_t size) {
  auto* sink = static_cast<OutputFile::Sink*>(cookie);
  ssize_t n = 0;
  do {
    n = ::read(sink->fd, data, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t SinkWrite(void* cookie, const char* data, size_t size) {
  auto* sink = static_cast<OutputFile::Sink*>(cookie);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(sink->fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      if (sink->error == 0) sink->error = error;
      errno = error;
      return static_cast<ssize_t>(done);  // short: the stream records an error
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int SinkSeek(void* cookie, off64_t* offset, int whence) {
  auto* sink = static_cast<OutputFile::Sink*>(cookie);
  const off64_t position = ::lseek64(sink->fd, *offset, whence);
  if (position < 0) return -1;
  *offset = position;
  return 0;
}

int SinkClose(void* cookie) {
  auto* sink = static_cast<OutputFile::Sink*>(cookie);
  const int result = ::close(sink->fd);
  sink->fd = -1;
  return result;
}

}  // namespace

OutputFile::OutputFile(const std::string& fileName) : name_(fileName) {
  if (fileName.empty()) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "The image file name is empty");
  target_ = CodePage::AnsiToUtf8(fileName);
  if (const int error = FollowLinks(target_); error != 0) {
    Fail(KESTRAVON_ERR_IO, "Cannot write image file", std::strerror(error));
  }
  CheckExistingTarget();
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
  sink_.fd = fd;
  stream_ = ::fopencookie(&sink_, "w+b", cookie_io_functions_t{SinkRead, SinkWrite, SinkSeek, SinkClose});
  if (stream_ == nullptr) {
    lastErrno = errno;
    ::close(fd);
    sink_.fd = -1;
    Discard();
    Fail(KESTRAVON_ERR_IO, "Cannot create image file", std::strerror(lastErrno));
  }
  std::setvbuf(stream_, nullptr, _IOFBF, kStreamBuffer);
  if (keepMode_) {
    // The owner first: changing it may clear the set-id bits that the mode
    // then restores. Only root may give a file away; others keep theirs.
    if (::fchown(fd, owner_, group_) != 0) {
    }
    if (::fchmod(fd, mode_) != 0) {
      lastErrno = errno;
      Discard();
      Fail(KESTRAVON_ERR_IO, "Cannot create image file", std::strerror(lastErrno));
    }
  }
}

void OutputFile::CheckExistingTarget() {
  struct stat st {};
  if (::lstat(target_.c_str(), &st) != 0) return;  // a new file (or a path the temporary file reports on)
  if (S_ISDIR(st.st_mode)) Fail(KESTRAVON_ERR_IO, "Cannot write image file", "the path is a directory");
  // The rename would put an image file in place of a device or FIFO node;
  // such a target is refused without being opened.
  if (!S_ISREG(st.st_mode)) Fail(KESTRAVON_ERR_IO, "Cannot write image file", "not a regular file");
  // Replacing needs only the directory's permission, overwriting needs the
  // file's: the caller may replace the file exactly when it may open it for
  // writing. Opening without truncating changes nothing; non-blocking, so a
  // FIFO swapped in meanwhile cannot hold the save up.
  const int fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Fail(KESTRAVON_ERR_IO, "Cannot write image file", std::strerror(errno));
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) Fail(KESTRAVON_ERR_IO, "Cannot write image file", "not a regular file");
  keepMode_ = true;
  mode_ = st.st_mode & 07777;
  owner_ = st.st_uid;
  group_ = st.st_gid;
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
  const int closeErrno = errno;
  stream_ = nullptr;
  if (!flushed || !closed) {
    Fail(KESTRAVON_ERR_IO, "Cannot write image file", std::strerror(flushed ? closeErrno : flushErrno));
  }
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    Fail(KESTRAVON_ERR_IO, "Cannot write image file", std::strerror(errno));
  }
  committed_ = true;
}

void OutputFile::Fail(Error error, const std::string& what, const std::string& detail) const {
  const std::string message = what + " '" + name_ + "': " +
                              (error == KESTRAVON_ERR_IO && sink_.error != 0 ? std::strerror(sink_.error) : detail);
  KESTRAVON_THROW(error, message.c_str());
}

void OutputFile::Discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  } else if (sink_.fd >= 0) {
    ::close(sink_.fd);
    sink_.fd = -1;
  }
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

}  // namespace Kestravon::Detail
