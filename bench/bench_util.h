// Helpers shared by the benchmarks: per-iteration timing with median and p99.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace pm::bench {

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

// The calling thread's CPU time in microseconds: what code cost without the
// time the thread waited while others ran. On a busy machine a frame that
// was preempted looks slow by the wall clock (by whole scheduler ticks), so
// a worst frame is read from this clock.
inline double thread_cpu_micros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Collects one duration per iteration and reports median_us and p99_us.
class Samples {
 public:
  void start() { t0_ = std::chrono::steady_clock::now(); }
  void stop() {
    micros_.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0_).count());
  }
  double percentile(double p) const { return pm::bench::percentile(micros_, p); }
  void report(benchmark::State& state) const {
    state.counters["median_us"] = pm::bench::percentile(micros_, 0.50);
    state.counters["p99_us"] = pm::bench::percentile(micros_, 0.99);
  }
  const std::vector<double>& micros() const { return micros_; }

 private:
  std::chrono::steady_clock::time_point t0_;
  std::vector<double> micros_;
};

}  // namespace pm::bench
