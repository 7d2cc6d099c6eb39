/*
 * Measures one load of a description file per child process and prints both engines' figures side
 * by side. ReportFirstLoads calls RunChild for each sample, which starts this same executable with
 * a flag; the program's entry must hand such a start to RunFirstLoadChild before doing anything
 * else. The child takes its readings around the load and prints one line of eight numbers, which
 * comes back through a pipe and is parsed into a Sample. Samples gather in one Series per engine,
 * from which the table and the summary take medians and ratios. The child's print order and the
 * parent's read order must stay the same.
 */
#include "ColdLoad.h"

#include "Rounds.h"

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/NodeMap.h>

#include <arv.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

extern char** environ;

namespace Bench {

namespace {

// VmRSS and VmHWM of this process in KiB, read without allocating.
struct Resident {
  long rss = 0, peak = 0, anon = 0, file = 0;
};

// Finds the label in the text and parses the number after it; strtol skips the padding and stops
// at the unit, so "VmRSS:     5120 kB" gives 5120. A label that is absent gives -1.
long Field(const char* status, const char* name) {
  const char* at = std::strstr(status, name);
  return at == nullptr ? -1 : std::strtol(at + std::strlen(name), nullptr, 10);
}

Resident ReadResident() {
  static char status[8192];
  Resident r;
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  // Without the status file all four figures stay 0.
  if (fd < 0) return r;
  const ssize_t got = ::read(fd, status, sizeof status - 1);
  ::close(fd);
  // The read leaves one byte free for this terminator. A failed read gives an empty text, so every
  // field becomes -1.
  status[got > 0 ? got : 0] = '\0';
  r.rss = Field(status, "VmRSS:");
  r.peak = Field(status, "VmHWM:");
  r.anon = Field(status, "RssAnon:");
  r.file = Field(status, "RssFile:");
  return r;
}

// Sets the peak to the resident size now, so that the peak read later is the
// load's own.
bool ResetPeak() {
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ::write(fd, "5", 1) == 1;
  ::close(fd);
  return done;
}

// The count runs from the start of the process, so callers subtract an earlier reading.
long MinorFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The CPU time this process has used (its threads' user and system time, the
// page faults' handling included), in ns.
double CpuNs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// ns: the load's CPU time, wallNs: its elapsed time, which also counts the
// time it waited for a processor while others ran.
struct Sample {
  double ns = 0, wallNs = 0;
  double peakKiB = 0, retainedKiB = 0, faults = 0;
  long nodes = 0;
  // The resident memory the load added by the end, split into what is the
  // process's own (heap, stacks) and pages of mapped files (the libraries'
  // code and tables, read in on first use).
  double anonKiB = 0, fileKiB = 0;
};

// Runs one child; false (and the reason) when it did not load the file.
bool RunChild(const char* engine, const std::string& path, Sample& sample, std::string& reason) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the started program; only the copy that dup2 places
  // on standard output stays open there.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The argument array needs writable char pointers, so these strings own copies that live until
  // the spawn is done. With the program name they make the four arguments IsFirstLoadChild
  // expects.
  std::string self = "/proc/self/exe", flag = "--first-load", kind = engine, file = path;
  char* argv[] = {self.data(), flag.data(), kind.data(), file.data(), nullptr};
  pid_t child = 0;
  // The child inherits the environment, so settings the parent made for its libraries hold there
  // too.
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // posix_spawn returns the error number itself, hence strerror on the result and not on errno.
  // The parent's write end is already closed here: while it stayed open, the read loop below would
  // never see the end of the data.
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start a child: " + std::string(std::strerror(spawned)));
  }
  std::string text;
  char chunk[512];
  // Reads until the child's end of the pipe closes, and only then waits for it; waiting first
  // could hang on a child blocked by a full pipe.
  for (ssize_t got; (got = ::read(out[0], chunk, sizeof chunk)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(chunk, static_cast<size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A refused file arrives as "fail <reason>" with exit code 2. Otherwise the message shows the
  // raw wait status, in which exit code 1 reads as 256 and death by signal 9 as 9.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    reason = text.rfind("fail ", 0) == 0 ? text.substr(5) : "the child ended with status " + std::to_string(status);
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    return false;
  }
  std::istringstream in(text);
  in >> sample.ns >> sample.wallNs >> sample.peakKiB >> sample.retainedKiB >> sample.faults >> sample.nodes >>
      sample.anonKiB >> sample.fileKiB;
  // A child that reports success but prints no eight numbers ends the run with an exception,
  // unlike a file that an engine does not load.
  if (!in) throw std::runtime_error("unreadable child output: " + text);
  return true;
}

// The samples of one engine for one file. Both engines' series grow together, so equal indexes
// belong to the same round and can be paired for ratios.
struct Series {
  std::vector<double> ns, wall, peak, retained, faults, anon, file;
  long nodes = 0;
  void Add(const Sample& s) {
    ns.push_back(s.ns);
    wall.push_back(s.wallNs);
    anon.push_back(s.anonKiB);
    file.push_back(s.fileKiB);
    peak.push_back(s.peakKiB);
    retained.push_back(s.retainedKiB);
    faults.push_back(s.faults);
    nodes = s.nodes;
  }
};

}  // namespace

bool IsFirstLoadChild(int argc, char** argv) { return argc == 4 && std::strcmp(argv[1], "--first-load") == 0; }

// The file is read before any measurement, so its cost and its buffer stay out of the figures. Any
// engine name other than "ours" selects Aravis.
int RunFirstLoadChild(char** argv) {
  const bool ours = std::strcmp(argv[2], "ours") == 0;
  std::string xml;
  try {
    xml = ReadFile(argv[3]);
  } catch (const std::exception& e) {
    std::printf("fail %s\n", e.what());
    return 2;
  }
  // The peak is reset before the first reading, so that it starts from about the resident size the
  // load starts from.
  const bool reset = ResetPeak();
  const Resident before = ReadResident();
  const long faultsBefore = MinorFaults();
  long nodes = 0;
  // The clocks are read last before the load and first after it, which keeps the reading of /proc
  // outside the timed span.
  const double start = NowNs(), cpuStart = CpuNs();
  if (ours) {
    auto* map = new Kestravon::GenApi::NodeMap();  // kept: the process ends right after
    try {
      map->LoadXMLFromBuffer(xml.data(), xml.size());
    } catch (const Kestravon::Exception& e) {
      std::printf("fail %s\n", e.GetErrorMessage());
      return 2;
    }
    nodes = map->GetNumNodes();
  } else {
    ArvGc* genicam = arv_gc_new(nullptr, xml.data(), xml.size());
    // A returned object is not enough: a document without a root element counts as not loaded too.
    // The object is not released, so its memory is still resident at the second reading.
    if (genicam == nullptr || arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam)) == nullptr) {
      std::printf("fail Aravis builds no document from it\n");
      return 2;
    }
  }
  const double cpu = CpuNs() - cpuStart, ns = NowNs() - start;
  const long faults = MinorFaults() - faultsBefore;
  const Resident after = ReadResident();
  // Without the reset the peak may predate the load; it is then no figure.
  const long peak = reset ? after.peak - before.rss : -1;
  // With 10000 KiB resident before, a peak of 14000 and 12500 after, this prints a peak of 4000
  // and 2500 retained.
  std::printf("%.0f %.0f %ld %ld %ld %ld %ld %ld\n", cpu, ns, peak, after.rss - before.rss, faults, nodes,
              after.anon - before.anon, after.file - before.file);
  // _exit does not flush stdio, so without this the line would be lost in the buffer. It also
  // skips the destructors and exit handlers.
  std::fflush(stdout);
  ::_exit(0);
}

void ReportFirstLoads(const std::vector<FirstLoadFile>& files, int samples) {
  std::printf(
      "\nfirst load in a fresh process: a child process per sample, %d each, ours and Aravis's alternating\n"
      "(ms: the load's CPU time; wall: the ratio of its elapsed times; KiB: resident memory it adds at its peak; "
      "faults: minor page faults during the load;\n"
      "own+file: KiB the load left resident, the process's own memory + pages of the libraries' files)\n",
      samples);
  std::printf("%-32s %6s %9s %9s %6s %11s %6s %8s %8s %6s %11s %7s %7s %13s %13s\n", "file", "nodes", "ours ms",
              "Aravis ms", "ratio", "q1-q3", "wall", "ours KiB", "Arv KiB", "ratio", "q1-q3", "ours pf", "Arv pf",
              "own+file ours", "own+file Arv");
  std::vector<double> timeRatios, wallRatios, peakRatios, ownRatios;
  std::string worstTime, worstPeak;
  double worstTimeRatio = 0, worstPeakRatio = 0;
  std::vector<std::string> skipped;
  for (const FirstLoadFile& f : files) {
    Series ours, aravis;
    std::string reason;
    bool loads = true;
    // The first failure ends the file's sampling, and the file gets no table row even if earlier
    // rounds succeeded.
    for (int s = 0; s < samples && loads; ++s) {
      Sample a, b;
      // Even rounds start with ours, odd ones with Aravis; the results below are sorted back by
      // the same flag.
      const bool oursFirst = s % 2 == 0;
      const char* first = oursFirst ? "ours" : "aravis";
      const char* second = oursFirst ? "aravis" : "ours";
      std::string why;
      if (!RunChild(first, f.file.path.string(), a, why)) {
        reason = std::string(oursFirst ? "we do not" : "Aravis does not") + " load it: " + why;
        loads = false;
      } else if (!RunChild(second, f.file.path.string(), b, why)) {
        reason = std::string(oursFirst ? "Aravis does not" : "we do not") + " load it: " + why;
        loads = false;
      } else {
        (oursFirst ? ours : aravis).Add(a);
        (oursFirst ? aravis : ours).Add(b);
      }
    }
    if (!loads) {
      skipped.push_back(f.file.label + ": " + reason);
      continue;
    }
    // The ratio shown is that of the two medians, while the quartiles beside it come from the
    // per-round ratios.
    const double timeRatio = Median(ours.ns) / Median(aravis.ns);
    const double peakRatio = Median(ours.peak) / Median(aravis.peak);
    const auto split = [](const Series& side) {
      char text[32];
      std::snprintf(text, sizeof text, "%.0f+%.0f", Median(side.anon), Median(side.file));
      return std::string(text);
    };
    const double wallRatio = Median(ours.wall) / Median(aravis.wall);
    std::printf("%-32s %6ld %9.2f %9.2f %6.3f %11s %6.3f %8.0f %8.0f %6.3f %11s %7.0f %7.0f %13s %13s\n",
                f.file.label.c_str(), ours.nodes, Median(ours.ns) / 1e6, Median(aravis.ns) / 1e6, timeRatio,
                Spread(Ratios(ours.ns, aravis.ns), 3).c_str(), wallRatio, Median(ours.peak), Median(aravis.peak),
                peakRatio, Spread(Ratios(ours.peak, aravis.peak), 3).c_str(), Median(ours.faults),
                Median(aravis.faults), split(ours).c_str(), split(aravis).c_str());
    std::fflush(stdout);
    // Files not flagged real appear in the table but do not enter the summary.
    if (!f.real) continue;
    timeRatios.push_back(timeRatio);
    wallRatios.push_back(wallRatio);
    peakRatios.push_back(peakRatio);
    ownRatios.push_back(Median(ours.anon) / Median(aravis.anon));
    if (timeRatio > worstTimeRatio) worstTimeRatio = timeRatio, worstTime = f.file.label;
    if (peakRatio > worstPeakRatio) worstPeakRatio = peakRatio, worstPeak = f.file.label;
  }
  for (const std::string& s : skipped) std::printf("skipped %s\n", s.c_str());
  // The four ratio lists grow together, so testing one is enough. The return also keeps
  // max_element below from being dereferenced on an empty list.
  if (timeRatios.empty()) {
    std::printf("no real camera files loaded (folder %s)\n", CameraFolder().c_str());
    return;
  }
  // Reaching the target exactly still passes: a ratio of 0.25 is marked against 0.2 but not
  // against 0.3.
  const auto verdict = [](double ratio, double target) { return ratio <= target ? "" : "  MISSED"; };
  std::printf(
      "over %zu real files: first load CPU-time ratio median %.3f (q1-q3 %s; target 0.20)%s, worst %.3f %s (target "
      "0.30)%s\n",
      timeRatios.size(), Median(timeRatios), Spread(timeRatios, 3).c_str(), verdict(Median(timeRatios), 0.2),
      worstTimeRatio, worstTime.c_str(), verdict(worstTimeRatio, 0.3));
  std::printf("over %zu real files: elapsed-time ratio median %.3f (q1-q3 %s), worst %.3f\n", wallRatios.size(),
              Median(wallRatios), Spread(wallRatios, 3).c_str(),
              *std::max_element(wallRatios.begin(), wallRatios.end()));
  std::printf("over %zu real files: peak memory ratio median %.3f (q1-q3 %s), worst %.3f %s (target 0.50)%s\n",
              peakRatios.size(), Median(peakRatios), Spread(peakRatios, 3).c_str(), worstPeakRatio, worstPeak.c_str(),
              verdict(worstPeakRatio, 0.5));
  std::printf("over %zu real files: own memory (no file pages) ratio median %.3f (q1-q3 %s), worst %.3f\n",
              ownRatios.size(), Median(ownRatios), Spread(ownRatios, 3).c_str(),
              *std::max_element(ownRatios.begin(), ownRatios.end()));
}

}  // namespace Bench
