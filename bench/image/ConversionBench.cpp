// Conversions of 2448 x 2048 images beside OpenCV's (or a memcpy of the
// output's size), both sides on the thread count the argument gives: one, and
// the machine's processors up to four. Each iteration runs ours and the
// reference once, alternating, so drift of a shared machine hits both; the
// counters are the medians of each side, their ratio (reference time over
// ours: above 1 means ours is faster) and the quartiles of the iterations'
// ratios.
//
// OpenCV names a Bayer pattern by the one shifted by a pixel: PFNC BayerRG8
// is its BayerBG. Every demosaic case first converts a flat field of known
// colour with both and checks the colour order.
//
//   build/bench/image/bench_image --benchmark_min_time=2
#include <Kestravon/Image.h>

#include "image/convert/ImageConverter.h"
#include "image/convert/WorkerPool.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Kestravon;
using PF = PixelFormatEnums;
using CPA = ColorProcessingAlgorithm;

namespace {

constexpr int kWidth = 2448, kHeight = 2048;

// A smooth picture with detail (so the edge-directed paths branch as on real
// images), mosaiced or packed as each source needs.
std::vector<uint8_t> Picture(size_t bytes) {
  std::vector<uint8_t> v(bytes);
  std::mt19937 rng(7);
  for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>((i * 7 / 5 + (rng() & 15)) & 0xFF);
  return v;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs ours and the reference alternately, each first every other
// iteration (so neither always finds the other's data in the cache);
// manual time is ours.
void SideBySide(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& reference,
                const char* referenceName) {
  std::vector<double> a, b;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs, tRef;
    if (oursFirst) {
      tOurs = Seconds(ours);
      tRef = Seconds(reference);
    } else {
      tRef = Seconds(reference);
      tOurs = Seconds(ours);
    }
    oursFirst = !oursFirst;
    a.push_back(tOurs);
    b.push_back(tRef);
    state.SetIterationTime(tOurs);
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size(); ++i) ratios.push_back(b[i] / a[i]);
  const double ma = Quantile(a, 0.5), mb = Quantile(b, 0.5);
  state.counters["ours_ms"] = ma * 1e3;
  state.counters[std::string(referenceName) + "_ms"] = mb * 1e3;
  state.counters["ref_over_ours"] = mb / ma;
  state.counters["q1"] = Quantile(ratios, 0.25);
  state.counters["q3"] = Quantile(ratios, 0.75);
}

// The machine's processors, at most four: the second thread count of every case.
int MachineThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

struct Threads {
  explicit Threads(unsigned n) {
    Detail::SetConversionThreads(n);
    cv::setNumThreads(n == 1 ? 0 : static_cast<int>(n));
  }
  ~Threads() {
    Detail::SetConversionThreads(1);
    cv::setNumThreads(0);
  }
};

// A flat field of R 200, G 100, B 30 as a BayerRG8 mosaic (R G / G B):
// both conversions must give B G R = 30 100 200 inside it.
bool SameColourOrder(CPA algorithm, int opencvCode, std::string& why) {
  constexpr int n = 16;
  std::vector<uint8_t> mosaic(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) mosaic[y * n + x] = y % 2 == 0 ? (x % 2 == 0 ? 200 : 100) : (x % 2 == 0 ? 100 : 30);
  ImagePtr source = Image::Create(n, n, 0, 0, PF::BayerRG8, mosaic.data());
  ImagePtr ours = source->Convert(PF::BGR8, algorithm);
  cv::Mat theirs;
  cv::cvtColor(cv::Mat(n, n, CV_8UC1, mosaic.data()), theirs, opencvCode);
  const auto* o = static_cast<const uint8_t*>(ours->GetData()) + (n / 2 * n + n / 2) * 3;
  const uint8_t* t = theirs.ptr<uint8_t>(n / 2) + n / 2 * 3;
  const auto text = [](const uint8_t* p) {
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
  };
  if (text(o) == "30 100 200" && text(t) == "30 100 200") return true;
  why = "flat field B G R 30 100 200: ours " + text(o) + ", OpenCV's " + text(t);
  return false;
}

void Bayer(benchmark::State& state, CPA algorithm, int opencvCode) {
  std::string why;
  if (!SameColourOrder(algorithm, opencvCode, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  const Threads threads(static_cast<unsigned>(state.range(0)));
  std::vector<uint8_t> raw = Picture(size_t{kWidth} * kHeight);
  ImagePtr source = Image::Create(kWidth, kHeight, 0, 0, PF::BayerRG8, raw.data());
  ImagePtr destination = Image::Create();
  cv::Mat mosaic(kHeight, kWidth, CV_8UC1, raw.data()), bgr;
  SideBySide(
      state, [&] { source->Convert(*destination, PF::BGR8, algorithm); },
      [&] { cv::cvtColor(mosaic, bgr, opencvCode); }, "opencv");
}

void BayerHqLinear(benchmark::State& s) { Bayer(s, CPA::HQ_LINEAR, cv::COLOR_BayerBG2BGR); }
void BayerNearestNeighbor(benchmark::State& s) { Bayer(s, CPA::NEAREST_NEIGHBOR, cv::COLOR_BayerBG2BGR); }
void BayerEdgeSensing(benchmark::State& s) { Bayer(s, CPA::EDGE_SENSING, cv::COLOR_BayerBG2BGR_EA); }
// The other algorithms beside OpenCV's variable number of gradients, for scale.
void BayerRigorous(benchmark::State& s) { Bayer(s, CPA::RIGOROUS, cv::COLOR_BayerBG2BGR_VNG); }
void BayerDirectional(benchmark::State& s) { Bayer(s, CPA::DIRECTIONAL_FILTER, cv::COLOR_BayerBG2BGR_VNG); }
void BayerWeightedDirectional(benchmark::State& s) {
  Bayer(s, CPA::WEIGHTED_DIRECTIONAL_FILTER, cv::COLOR_BayerBG2BGR_VNG);
}

// A memcpy of `bytes`, split into one part per thread on the library's worker
// pool, as the conversions split their rows.
void ParallelCopy(uint8_t* to, const uint8_t* from, size_t bytes, unsigned threads) {
  const size_t per = (bytes / threads + 63) & ~size_t{63};
  Detail::RunParts(threads, [&](unsigned i) {
    const size_t begin = std::min(bytes, per * i), end = std::min(bytes, begin + per);
    std::memcpy(to + begin, from + begin, end - begin);
  });
  benchmark::DoNotOptimize(to);
}

// Nearest neighbour writes its output at about the speed of a copy: beside a
// memcpy of the BGR8 output's size on as many threads (target: within 1.1
// times the copy, ref_over_ours at least 0.91).
void BayerNearestNeighborVsMemcpy(benchmark::State& state) {
  const auto n = static_cast<unsigned>(state.range(0));
  const Threads threads(n);
  std::vector<uint8_t> raw = Picture(size_t{kWidth} * kHeight);
  ImagePtr source = Image::Create(kWidth, kHeight, 0, 0, PF::BayerRG8, raw.data());
  ImagePtr destination = Image::Create();
  std::vector<uint8_t> from(size_t{kWidth} * kHeight * 3, 1), to(from.size());
  SideBySide(
      state, [&] { source->Convert(*destination, PF::BGR8, CPA::NEAREST_NEIGHBOR); },
      [&] { ParallelCopy(to.data(), from.data(), from.size(), n); }, "memcpy");
}

void UyvyToBgr(benchmark::State& state) {
  const Threads threads(static_cast<unsigned>(state.range(0)));
  std::vector<uint8_t> raw = Picture(size_t{kWidth} * kHeight * 2);
  ImagePtr source = Image::Create(kWidth, kHeight, 0, 0, PF::YUV422_8_UYVY, raw.data());
  ImagePtr destination = Image::Create();
  cv::Mat uyvy(kHeight, kWidth, CV_8UC2, raw.data()), bgr;
  SideBySide(
      state, [&] { source->Convert(*destination, PF::BGR8); }, [&] { cv::cvtColor(uyvy, bgr, cv::COLOR_YUV2BGR_UYVY); },
      "opencv");
}

// Mono12p to Mono16 beside a memcpy of the output's size.
void Mono12pToMono16(benchmark::State& state) {
  const auto n = static_cast<unsigned>(state.range(0));
  const Threads threads(n);
  std::vector<uint8_t> raw = Picture(size_t{kWidth} * kHeight * 3 / 2);
  ImagePtr source = Image::Create(kWidth, kHeight, 0, 0, PF::Mono12p, raw.data());
  ImagePtr destination = Image::Create();
  std::vector<uint8_t> from(size_t{kWidth} * kHeight * 2, 1), to(from.size());
  SideBySide(
      state, [&] { source->Convert(*destination, PF::Mono16); },
      [&] { ParallelCopy(to.data(), from.data(), from.size(), n); }, "memcpy");
}

}  // namespace

#define SIDE_BY_SIDE(f) BENCHMARK(f)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
SIDE_BY_SIDE(BayerHqLinear)->Arg(1)->Arg(MachineThreads());
SIDE_BY_SIDE(BayerNearestNeighbor)->Arg(1)->Arg(MachineThreads());
SIDE_BY_SIDE(BayerEdgeSensing)->Arg(1)->Arg(MachineThreads());
SIDE_BY_SIDE(BayerNearestNeighborVsMemcpy)->Arg(1)->Arg(MachineThreads());
SIDE_BY_SIDE(UyvyToBgr)->Arg(1)->Arg(MachineThreads());
SIDE_BY_SIDE(Mono12pToMono16)->Arg(1)->Arg(MachineThreads());
SIDE_BY_SIDE(BayerRigorous)->Arg(1);
SIDE_BY_SIDE(BayerDirectional)->Arg(1);
SIDE_BY_SIDE(BayerWeightedDirectional)->Arg(1);
