#pragma once
// A file that appears under its name only when it has been written in full.
//
// The content goes to a new temporary file in the same directory, which
// Commit renames over the target; a file that is never committed (an error,
// an exception) is removed, so a failed save leaves nothing behind and an
// existing file unchanged. Names are Windows-1252 and are converted to UTF-8
// only for the system calls; messages quote the 1252 name.

#include <Kestravon/Error.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace Kestravon::Detail {

class OutputFile {
 public:
  // Fails with KESTRAVON_ERR_IO when the path cannot be written (a missing
  // directory, a directory at the path) and KESTRAVON_ERR_INVALID_PARAMETER for
  // an empty name.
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
  // Raises an exception with `error` and "<what> '<name>': <detail>".
  [[noreturn]] void Fail(Error error, const std::string& what, const std::string& detail) const;

 private:
  void Discard();

  std::string name_;      // 1252, as given
  std::string target_;    // UTF-8
  std::string tempPath_;  // UTF-8
  FILE* stream_ = nullptr;
  bool committed_ = false;
};

}  // namespace Kestravon::Detail
