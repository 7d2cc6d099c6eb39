#pragma once
// The native library's persistent worker threads, shared by the threaded
// conversions so a conversion does not pay for starting and joining threads.

#include <functional>

namespace Kestravon::Detail {

// Calls fn(part) once for each part in [0, parts) and returns when all are
// done. The caller's thread takes parts too, so a call made from inside a
// part (or from a worker) finishes even when every worker is busy; up to
// min(parts, threads) - 1 workers help (threads 0: parts - 1), each taking
// the next part left when it is done with one. Calls from several threads at
// once share the workers. Threads out of work (the caller waiting for parts
// others run, workers between calls) watch a few tens of microseconds before
// they sleep, so back-to-back calls and a busy machine's late wake-ups cost
// little. The first exception of a part (in part order) is rethrown here
// after every part has ended.
void RunParts(unsigned parts, const std::function<void(unsigned)>& fn, unsigned threads = 0);

}  // namespace Kestravon::Detail
