// Conversions of 2448 x 2048 images beside OpenCV's, single-threaded unless a
// benchmark says otherwise. Each iteration runs ours and the reference once,
// alternating, so drift of a shared machine hits both; the counters are the
// medians of each side and their ratio (reference time over ours: above 1
// means ours is faster).
//
//   build/bench/image/bench_image --benchmark_min_time=2
#include <Kestravon/Image.h>

#include "image/convert/ImageConverter.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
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
  const double ma = Median(a), mb = Median(b);
  state.counters["ours_ms"] = ma * 1e3;
  state.counters[std::string(referenceName) + "_ms"] = mb * 1e3;
  state.counters["ref_over_ours"] = mb / ma;
}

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

void Bayer(benchmark::State& state, CPA algorithm, int opencvCode) {
  const Threads threads(static_cast<unsigned>(state.range(0)));
  std::vector<uint8_t> raw = Picture(size_t{kWidth} * kHeight);
  ImagePtr source = Image::Create(kWidth, kHeight, 0, 0, PF::BayerRG8, raw.data());
  ImagePtr destination = Image::Create();
  cv::Mat mosaic(kHeight, kWidth, CV_8UC1, raw.data()), bgr;
  SideBySide(
      state, [&] { source->Convert(*destination, PF::BGR8, algorithm); },
      [&] { cv::cvtColor(mosaic, bgr, opencvCode); }, "opencv");
}

void BayerHqLinear(benchmark::State& s) { Bayer(s, CPA::HQ_LINEAR, cv::COLOR_BayerRG2BGR); }
void BayerNearestNeighbor(benchmark::State& s) { Bayer(s, CPA::NEAREST_NEIGHBOR, cv::COLOR_BayerRG2BGR); }
void BayerEdgeSensing(benchmark::State& s) { Bayer(s, CPA::EDGE_SENSING, cv::COLOR_BayerRG2BGR_EA); }
// The other algorithms beside OpenCV's variable number of gradients, for scale.
void BayerRigorous(benchmark::State& s) { Bayer(s, CPA::RIGOROUS, cv::COLOR_BayerRG2BGR_VNG); }
void BayerDirectional(benchmark::State& s) { Bayer(s, CPA::DIRECTIONAL_FILTER, cv::COLOR_BayerRG2BGR_VNG); }
void BayerWeightedDirectional(benchmark::State& s) {
  Bayer(s, CPA::WEIGHTED_DIRECTIONAL_FILTER, cv::COLOR_BayerRG2BGR_VNG);
}

// Nearest neighbour writes its output at about the speed of a copy: beside a
// memcpy of the BGR8 output's size, for scale.
void BayerNearestNeighborVsMemcpy(benchmark::State& state) {
  std::vector<uint8_t> raw = Picture(size_t{kWidth} * kHeight);
  ImagePtr source = Image::Create(kWidth, kHeight, 0, 0, PF::BayerRG8, raw.data());
  ImagePtr destination = Image::Create();
  std::vector<uint8_t> from(size_t{kWidth} * kHeight * 3, 1), to(from.size());
  SideBySide(
      state, [&] { source->Convert(*destination, PF::BGR8, CPA::NEAREST_NEIGHBOR); },
      [&] {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
      },
      "memcpy");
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
  const Threads threads(static_cast<unsigned>(state.range(0)));
  std::vector<uint8_t> raw = Picture(size_t{kWidth} * kHeight * 3 / 2);
  ImagePtr source = Image::Create(kWidth, kHeight, 0, 0, PF::Mono12p, raw.data());
  ImagePtr destination = Image::Create();
  std::vector<uint8_t> from(size_t{kWidth} * kHeight * 2, 1), to(from.size());
  SideBySide(
      state, [&] { source->Convert(*destination, PF::Mono16); },
      [&] {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
      },
      "memcpy");
}

}  // namespace

#define SIDE_BY_SIDE(f) BENCHMARK(f)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
SIDE_BY_SIDE(BayerHqLinear)->Arg(1)->Arg(4);
SIDE_BY_SIDE(BayerNearestNeighbor)->Arg(1)->Arg(4);
SIDE_BY_SIDE(BayerEdgeSensing)->Arg(1)->Arg(4);
SIDE_BY_SIDE(BayerNearestNeighborVsMemcpy);
SIDE_BY_SIDE(UyvyToBgr)->Arg(1)->Arg(4);
SIDE_BY_SIDE(Mono12pToMono16)->Arg(1)->Arg(4);
SIDE_BY_SIDE(BayerRigorous)->Arg(1);
SIDE_BY_SIDE(BayerDirectional)->Arg(1);
SIDE_BY_SIDE(BayerWeightedDirectional)->Arg(1);
