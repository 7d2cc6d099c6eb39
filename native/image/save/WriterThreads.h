#pragma once
// The threads the file writers may use: the PNG row filter splits its rows
// among them and the JPEG 2000 encoder gets as many OpenJPEG workers.

#include <cstdint>
#include <functional>

namespace Kestravon::Detail {

// 0 (the default) means one per processor; 1 keeps every writer on the caller's thread.
void SetWriterThreads(uint32_t threads);
// The number in force, at least 1.
uint32_t WriterThreads();

// Calls fn(begin, end) for `parts` contiguous ranges covering [0, count): the
// first on the caller's thread, the others on threads of their own, and
// returns when all are done. An exception from any range is rethrown here.
void ParallelRanges(uint32_t count, uint32_t parts, const std::function<void(uint32_t, uint32_t)>& fn);

}  // namespace Kestravon::Detail
