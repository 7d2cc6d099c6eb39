/*
 * Writes a line to standard error, holding one mutex from the text through the flush.
 */
#include <KestravonNET/Runtime/Trace.h>

#include <cstdio>
#include <mutex>

namespace KestravonNET::Runtime::Trace {

void WriteLine(std::string_view text) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // The length is passed because a string_view need not end in a null character.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace KestravonNET::Runtime::Trace
