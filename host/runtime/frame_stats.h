#pragma once
// Frame times for --stats, in fixed-size histograms: a run of any length
// holds the same few kilobytes, where a list of every frame grew without end.
#include <array>
#include <cstdint>
#include <map>

namespace host {

class Host;

class FrameHistogram {
 public:
  void Add(double ms);
  uint64_t count() const { return count_; }
  // The frame at fraction p (0 to 1) of the frames sorted by time, as a sorted
  // list's element [p * count] would be: exact below 64 ns, else within 1/128
  // of itself. 0 when there is none.
  double Percentile(double p) const;
  double max() const { return max_; }  // exact

 private:
  static constexpr int kSub = 64;        // buckets per doubling of the time
  static constexpr int kDoublings = 40;  // up to 64 ns << 40, some 19 hours
  static int Bucket(uint64_t ns);
  static double Middle(int bucket);  // ns
  std::array<uint64_t, kSub * (kDoublings + 1)> counts_{};
  uint64_t count_ = 0;
  double max_ = 0;
};

// --stats per scene: each scene's frames (by the scene running when the frame
// ends) and, apart, its arrival: the frame that read and built it and the
// first frame after, where its behaviours start.
class SceneFrames {
 public:
  explicit SceneFrames(const Host& h);
  void Add(double ms);
  const FrameHistogram& all() const { return all_; }
  // One line a scene, in build-index order, on stderr; the summary line follows them.
  void Print() const;

 private:
  struct Scene {
    FrameHistogram ms;
    double loadMs = 0, firstMs = 0;  // the slowest of its loading and first frames
    int loads = 0;
  };
  const Host& h_;
  int scene_;
  bool first_ = true;  // the next frame is the first of its scene
  std::map<int, Scene> scenes_;
  FrameHistogram all_;
};

}  // namespace host
