// --stats keeps frame times in fixed-size histograms: their percentiles stay
// within a bucket of what the sorted list of every frame gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "host/runtime/frame_stats.h"

namespace {

TEST(FrameHistogram, PercentilesMatchTheSortedFramesWithinABucket) {
  struct Case {
    const char* name;
    std::vector<double> ms;
  };
  std::mt19937 rng(3);
  std::vector<double> spread, small, mixed;
  std::lognormal_distribution<double> times(std::log(0.0003), 2.0);  // 30 ns to tens of ms
  for (int i = 0; i < 5000; ++i) spread.push_back(times(rng));
  for (int i = 0; i < 300; ++i) small.push_back((i % 63) * 1e-6);  // whole ns under 64
  for (int i = 0; i < 999; ++i) mixed.push_back(i % 10 == 0 ? 16.7 : 0.0004);
  mixed.push_back(3600e3);  // an hour-long stall
  const Case cases[] = {{"spread", spread}, {"small", small}, {"mixed", mixed}, {"one", {2.5}}};
  for (const Case& c : cases) {
    host::FrameHistogram h;
    for (double v : c.ms) h.Add(v);
    std::vector<double> sorted = c.ms;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(h.count(), sorted.size()) << c.name;
    EXPECT_EQ(h.max(), sorted.back()) << c.name;
    for (double p : {0.0, 0.5, 0.95, 0.99, 1.0}) {
      const double want = sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))];
      const double tolerance = std::max(0.5e-6, want / 128);  // whole ns below 64 ns
      EXPECT_NEAR(h.Percentile(p), want, tolerance + 1e-15) << c.name << " p" << p;
    }
  }
  host::FrameHistogram empty;
  EXPECT_EQ(empty.Percentile(0.5), 0);
  EXPECT_EQ(empty.count(), 0u);
}

}  // namespace
