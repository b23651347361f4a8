/*
 * Sorts frame times into logarithmic buckets and reads percentiles back from the counts. Each time
 * goes into a run-wide histogram; a scene's own histogram leaves out its loading and first frames,
 * which would skew it. Printing only reads what was gathered.
 */
#include "host/runtime/frame_stats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "host/host.h"

namespace host {

// 1000 ns has bit width 10, so doubling 3; 1000 >> 3 is 125, sub 61, bucket 64 + 192 + 61 = 317.
// Times past the last doubling land in the final bucket, keeping the index inside the array.
int FrameHistogram::Bucket(uint64_t ns) {
  if (ns < kSub) return static_cast<int>(ns);
  const int doubling = std::min(static_cast<int>(std::bit_width(ns)) - 7, kDoublings - 1);  // 0 for 64 to 127 ns
  const uint64_t sub = std::min<uint64_t>((ns >> doubling) - kSub, kSub - 1);
  return kSub + doubling * kSub + static_cast<int>(sub);
}

// Inverts Bucket: 317 starts at 125 * 8 = 1000 ns and spans 8, giving 1003.5.
double FrameHistogram::Middle(int bucket) {
  if (bucket < kSub) return bucket;
  const int doubling = (bucket - kSub) / kSub;
  const double low = std::ldexp(kSub + (bucket - kSub) % kSub, doubling);
  return low + (std::ldexp(1, doubling) - 1) / 2;
}

void FrameHistogram::Add(double ms) {
  const double ns = std::max(0.0, ms * 1e6);
  // Capped before rounding, since llround has no defined result beyond 64 bits.
  ++counts_[static_cast<size_t>(Bucket(ns >= 0x1p62 ? uint64_t{1} << 62 : static_cast<uint64_t>(std::llround(ns))))];
  ++count_;
  max_ = std::max(max_, ms);
}

double FrameHistogram::Percentile(double p) const {
  if (count_ == 0) return 0;
  // The cap lets p = 1 pick the slowest frame.
  const uint64_t rank = std::min(count_ - 1, static_cast<uint64_t>(p * static_cast<double>(count_)));
  uint64_t seen = 0;
  for (size_t b = 0; b < counts_.size(); ++b) {
    seen += counts_[b];
    // A bucket's middle can exceed the slowest time it holds.
    if (seen > rank) return std::min(max_, Middle(static_cast<int>(b)) / 1e6);
  }
  return max_;
}

SceneFrames::SceneFrames(const Host& h) : h_(h), scene_(h.sceneIndex()) {}

void SceneFrames::Add(double ms) {
  const int now = h_.sceneIndex();
  Scene& s = scenes_[now];
  // The starting scene matches already, so no load is counted for it.
  if (now != scene_) {
    s.loadMs = std::max(s.loadMs, ms);
    ++s.loads;
    first_ = true;
  } else if (first_) {
    s.firstMs = std::max(s.firstMs, ms);
    first_ = false;
  } else {
    s.ms.Add(ms);
  }
  scene_ = now;
  all_.Add(ms);
}

void SceneFrames::Print() const {
  for (const auto& [index, scene] : scenes_) {
    const Scene& s = scene;  // a lambda may not name a structured binding before C++20's fix in every compiler
    auto ns = [&](double p) { return std::llround(s.ms.Percentile(p) * 1e6); };
    std::fprintf(stderr, "scene %d: %llu frames, ns p50 %lld p95 %lld p99 %lld max %lld", index,
                 static_cast<unsigned long long>(s.ms.count()), ns(0.5), ns(0.95), ns(0.99),
                 std::llround(s.ms.max() * 1e6));
    std::fprintf(stderr, ", first frame ns %lld", std::llround(s.firstMs * 1e6));
    if (s.loads > 0) std::fprintf(stderr, ", loading frame ns %lld", std::llround(s.loadMs * 1e6));
    std::fprintf(stderr, "\n");
  }
}

}  // namespace host
