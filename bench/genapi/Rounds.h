#pragma once
// Figures of a side-by-side comparison: samples of ours and the peer taken
// in the same rounds, reported as medians with their spread (the quartiles)
// and as the ratio ours / peer.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace Bench {

inline double NowNs() {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The q-quantile (0 to 1) by linear interpolation between order statistics.
inline double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto below = static_cast<size_t>(at);
  const size_t above = std::min(below + 1, v.size() - 1);
  return v[below] + (v[above] - v[below]) * (at - static_cast<double>(below));
}

inline double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

// Ratio of each round's pair of samples, ours / peer.
inline std::vector<double> Ratios(const std::vector<double>& ours, const std::vector<double>& peer) {
  std::vector<double> r;
  for (size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) r.push_back(ours[i] / peer[i]);
  return r;
}

// "q1-q3" of the samples, to the given number of decimals.
inline std::string Spread(const std::vector<double>& v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f-%.*f", decimals, Quantile(v, 0.25), decimals, Quantile(v, 0.75));
  return text;
}

}  // namespace Bench
