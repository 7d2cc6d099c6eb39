#pragma once
// Timing of our engine beside Aravis's: each case runs both in turn within
// every round, the order swapped from round to round, so that drift of the
// machine's speed hits both alike; the medians over the rounds, their spread
// (lowest and highest round) and the ratio ours/Aravis are printed.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace SideBySide {

inline double NowNs() {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Nanoseconds per call of `op` over `iterations` calls.
inline double TimePerCall(const std::function<void()>& op, int64_t iterations) {
  const double start = NowNs();
  for (int64_t i = 0; i < iterations; ++i) op();
  return (NowNs() - start) / static_cast<double>(iterations);
}

// Enough calls for about 20 ms per batch.
inline int64_t Calibrate(const std::function<void()>& op) {
  int64_t iterations = 1;
  for (;;) {
    const double ns = TimePerCall(op, iterations) * static_cast<double>(iterations);
    if (ns > 2e6 || iterations > (int64_t(1) << 30))
      return std::max<int64_t>(1, iterations * static_cast<int64_t>(2e7 / std::max(ns, 1.0)));
    iterations *= 10;
  }
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Case {
  std::string name;
  double target;  // the ratio ours/Aravis to stay at or below
  std::function<void()> ours;
  std::function<void()> aravis;
};

// Runs the cases whose name contains only.
inline void RunCases(const std::vector<Case>& cases, int rounds, const std::string& only) {
  std::printf("%-50s %12s %21s %12s %21s %8s %7s\n", "case", "ours ns", "(min - max)", "Aravis ns", "(min - max)",
              "ratio", "target");
  for (const Case& c : cases) {
    if (c.name.find(only) == std::string::npos) continue;
    const int64_t oursIterations = Calibrate(c.ours);
    const int64_t aravisIterations = Calibrate(c.aravis);
    std::vector<double> ours, aravis;
    for (int r = 0; r < rounds; ++r) {
      if (r % 2 == 0) {
        ours.push_back(TimePerCall(c.ours, oursIterations));
        aravis.push_back(TimePerCall(c.aravis, aravisIterations));
      } else {
        aravis.push_back(TimePerCall(c.aravis, aravisIterations));
        ours.push_back(TimePerCall(c.ours, oursIterations));
      }
    }
    const double o = Median(ours), a = Median(aravis);
    const auto [oursLow, oursHigh] = std::minmax_element(ours.begin(), ours.end());
    const auto [aravisLow, aravisHigh] = std::minmax_element(aravis.begin(), aravis.end());
    std::printf("%-50s %12.1f (%8.1f - %8.1f) %12.1f (%8.1f - %8.1f) %8.3f %7.2f%s\n", c.name.c_str(), o, *oursLow,
                *oursHigh, a, *aravisLow, *aravisHigh, o / a, c.target, o / a <= c.target ? "" : "  MISSED");
    std::fflush(stdout);
  }
}

}  // namespace SideBySide
