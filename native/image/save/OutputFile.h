#pragma once
// A file that appears under its name only when it has been written in full.
//
// The content goes to a new temporary file in the same directory, which
// Commit renames over the target; a file that is never committed (an error,
// an exception) is removed, so a failed save leaves nothing behind and an
// existing file unchanged. Names are Windows-1252 and are converted to UTF-8
// only for the system calls; messages quote the 1252 name.
//
// Every codec writes through Stream(); a write the system refuses (a full
// disk, a file-size limit) fails the save with the system's reason, whatever
// the codec made of the failure.
//
// Only a regular file is ever replaced. A symbolic link is followed and the
// file it names is replaced, in that file's directory; an existing file keeps
// its mode (and its owner where the caller may set it), and is refused unless
// the caller may open it for writing. Devices and FIFOs are refused.

#include <Kestravon/Error.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/types.h>

namespace Kestravon::Detail {

class OutputFile {
 public:
  // Fails with KESTRAVON_ERR_IO when the path cannot be written (a missing
  // directory, a directory, device or FIFO at the path, a file the caller may
  // not write) and KESTRAVON_ERR_INVALID_PARAMETER for an empty name.
  explicit OutputFile(const std::string& fileName);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The open, buffered stream of the temporary file.
  FILE* Stream() { return stream_; }
  // Appends bytes; a failed write raises KESTRAVON_ERR_IO.
  void Write(const void* data, uint64_t size);
  // Flushes, closes and renames the file to its name; KESTRAVON_ERR_IO on failure.
  void Commit();
  // The name as given, for messages.
  const std::string& Name() const { return name_; }
  // Raises an exception with `error` and "<what> '<name>': <detail>"; for
  // KESTRAVON_ERR_IO after a refused write, the system's reason is the detail.
  [[noreturn]] void Fail(Error error, const std::string& what, const std::string& detail) const;

  // What the stream writes to: the temporary file and the first write error.
  struct Sink {
    int fd = -1;
    int error = 0;
  };

 private:
  // Refuses a target that is not a regular file or that the caller may not
  // write, and records the mode and owner of one that is to be replaced.
  void CheckExistingTarget();
  void Discard();

  std::string name_;      // 1252, as given
  std::string target_;    // UTF-8
  std::string tempPath_;  // UTF-8
  Sink sink_;
  FILE* stream_ = nullptr;
  bool committed_ = false;
  bool keepMode_ = false;  // the target exists: the new file takes its mode and owner
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
};

}  // namespace Kestravon::Detail
