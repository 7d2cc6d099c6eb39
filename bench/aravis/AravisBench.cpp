// Real-camera streaming, ours beside Aravis's own test program: the Aravis
// producer (through the system object, each image taken and released) and
// arv-camera-test-0.8 take frames from the same GigE Vision camera simulator
// (arv-fake-gv-camera-0.8, its 512 x 512 Mono8 frames) at the simulator's
// highest frame rate, in alternating rounds of one run, each round a process
// of its own with the same duration:
//   frames/s       complete frames per second of acquisition
//   CPU/frame      the process's CPU time per complete frame, in the steady
//                  state (from 1 s after Aravis's stream thread appears to
//                  0.5 s before the acquisition time is over, from the
//                  scheduler's counts of every thread) and for the whole
//                  process (its start, with discovery, the description file
//                  and the kernel's packet ring, included)
//   packets        received, missing and resent, as each reports them
// A third contestant, aravis-pull, is Aravis used directly the way ours is
// used: each buffer popped on the application's thread, where arv-camera-test
// handles its buffers inside Aravis's receiving thread and so hands nothing
// from thread to thread. All use Aravis's defaults for the stream (packet
// size, socket buffer, packet resend); ours and aravis-pull take 10 buffers.
//
// Everything runs in a network namespace with nothing but loopback, which
// the program enters by itself (it needs root):
//   build/bench/aravis/bench_aravis [rounds, 5] [seconds of acquisition, 8, at least 4]
#include "AravisPull.h"
#include "OurAcquisition.h"
#include "Processes.h"
#include "Rounds.h"

#include <Kestravon/Testing/CameraSimulator.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr int kBuffers = 10;

struct Round {
  double fps = 0;
  double cpuPerFrameUs = 0;
  double steadyCpuPerFrameUs = 0;
  double received = 0, missing = 0, resent = 0, failures = 0, underruns = 0;
  double rate = 0;
};

// "name = number" lines, as arv-camera-test prints its statistics.
std::map<std::string, double> Figures(const std::string& output) {
  std::map<std::string, double> figures;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find(" = ");
    if (equals == std::string::npos) continue;
    std::string name = line.substr(0, line.find_first_of(" \t"));
    figures[name] = std::strtod(line.c_str() + equals + 3, nullptr);
  }
  return figures;
}

// The steady state: from 1 s after Aravis's stream thread appears to 0.5 s
// before the acquisition time has passed.
Bench::SteadyWindow Steady(double seconds) { return {"arv_gv_stream", 1.0, seconds - 0.5}; }

Round Measure(const Bench::Finished& run, double seconds, const char* who) {
  if (run.status != 0) {
    std::fprintf(stderr, "%s failed (exit status %d):\n%s\n", who, run.status, run.output.c_str());
    std::exit(1);
  }
  std::map<std::string, double> f = Figures(run.output);
  Round r;
  const double frames = f["n_completed_buffers"];
  r.fps = frames / seconds;
  r.cpuPerFrameUs = frames > 0 ? run.cpuSeconds * 1e6 / frames : 0;
  if (!run.steady) {
    std::fprintf(stderr, "%s: no steady state seen\n", who);
    std::exit(1);
  }
  r.steadyCpuPerFrameUs = run.steadyCpuSeconds * 1e6 / (r.fps * (Steady(seconds).to - Steady(seconds).from));
  r.received = f["n_received_packets"];
  r.missing = f["n_missing_packets"];
  r.resent = f["n_resent_packets"];
  r.failures = f["n_failures"];
  r.underruns = f["n_underruns"];
  r.rate = f["rate"];
  return r;
}

struct Contestant {
  const char* name;
  std::function<Bench::Finished()> run;
  std::vector<Round> rounds;
};

std::vector<double> Column(const Contestant& c, double Round::*figure) {
  std::vector<double> values;
  for (const Round& r : c.rounds) values.push_back(r.*figure);
  return values;
}

// One figure: each contestant's median (quartiles), and ours over each peer's
// (the ratio of the medians, and the median of the round-by-round ratios).
void Report(const char* label, const std::vector<Contestant>& all, double Round::*figure, int decimals) {
  std::printf("%-17s", label);
  for (const Contestant& c : all)
    std::printf("  %s %.*f (%s)", c.name, decimals, Bench::Median(Column(c, figure)),
                Bench::Spread(Column(c, figure), decimals).c_str());
  std::printf("\n%-17s", "");
  const std::vector<double> ours = Column(all[0], figure);
  for (size_t i = 1; i < all.size(); ++i) {
    const std::vector<double> peer = Column(all[i], figure);
    if (Bench::Median(peer) == 0 || Bench::Median(ours) == 0) {
      std::printf("  ours/%s -", all[i].name);
      continue;
    }
    std::printf("  ours/%s %.3f (round by round %.3f)", all[i].name, Bench::Median(ours) / Bench::Median(peer),
                Bench::Median(Bench::Ratios(ours, peer)));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--ours")
    return Bench::AcquireWithOurs(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atoi(argv[5]));
  if (argc == 6 && std::string(argv[1]) == "--aravis-pull")
    return Bench::AcquireWithAravisPull(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atoi(argv[5]));
  std::string why;
  if (!Kestravon::Testing::LoopbackOnly(why)) {
    if (geteuid() != 0) {
      std::fprintf(stderr, "bench_aravis runs in a network namespace of its own, which needs root\n");
      return 2;
    }
    Bench::ReenterInNamespace(argc, argv);
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int seconds = std::max(4, argc > 2 ? std::atoi(argv[2]) : 8);
  Kestravon::Testing::CameraSimulator simulator("127.0.0.1", "BENCH18");
  const std::string self = realpath("/proc/self/exe", nullptr);
  const Bench::SteadyWindow window = Steady(seconds);
  const std::string id = simulator.DeviceId();
  const std::string duration = std::to_string(seconds);
  std::string rate = "0";  // the highest, until ours has told it
  std::vector<Contestant> all = {
      {"ours",
       [&] {
         return Bench::Run({self, "--ours", id, duration, rate, std::to_string(kBuffers)},
                           {"KESTRAVON_PRODUCERS=aravis", "KESTRAVON_ARAVIS_INTERFACES=GigEVision"}, &window);
       }},
      {"arv-camera-test",
       [&] {
         return Bench::Run({"arv-camera-test-0.8", "-n", id, "-f", rate, "--duration=" + duration}, {}, &window);
       }},
      {"aravis-pull",
       [&] {
         return Bench::Run({self, "--aravis-pull", id, duration, rate, std::to_string(kBuffers)}, {}, &window);
       }},
  };
  for (int round = 0; round < rounds; ++round) {
    // Ours goes first once, to learn the highest rate; then the order turns round by round.
    for (size_t k = 0; k < all.size(); ++k) {
      Contestant& c = all[(k + static_cast<size_t>(round)) % all.size()];
      c.rounds.push_back(Measure(c.run(), seconds, c.name));
      if (c.rounds.back().rate > 0) rate = std::to_string(c.rounds.back().rate);
    }
    std::printf("round %d:", round);
    for (const Contestant& c : all)
      std::printf("  %s %.0f frames/s, %.1f us CPU/frame (%.1f whole), %.0f of %.0f packets missing;", c.name,
                  c.rounds.back().fps, c.rounds.back().steadyCpuPerFrameUs, c.rounds.back().cpuPerFrameUs,
                  c.rounds.back().missing, c.rounds.back().received);
    std::printf("\n");
  }
  std::printf("\n%d rounds of %d s at %.0f frames/s asked, medians (quartiles):\n", rounds, seconds,
              std::atof(rate.c_str()));
  Report("frames/s", all, &Round::fps, 1);
  Report("steady CPU us/fr", all, &Round::steadyCpuPerFrameUs, 2);
  Report("whole CPU us/fr", all, &Round::cpuPerFrameUs, 2);
  Report("packets received", all, &Round::received, 0);
  Report("packets missing", all, &Round::missing, 0);
  Report("packets resent", all, &Round::resent, 0);
  Report("incomplete frames", all, &Round::failures, 0);
  Report("frames lost", all, &Round::underruns, 0);
  return 0;
}
