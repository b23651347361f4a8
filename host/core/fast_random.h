#pragma once
// A small, fast seeded generator for cosmetic randomness such as particles,
// where a burst needs hundreds of draws in one frame. Each draw is a fixed mix
// of a counter (the split-mix sequence), so draws do not wait on each other
// the way a generator whose next state needs a multiply does.
#include <cstdint>

namespace host {

class FastRandom {
 public:
  explicit FastRandom(uint64_t seed = 0) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // Three uniform values in [0, 1) from one draw, 21 bits each: two million
  // steps, finer than anything cosmetic shows.
  void Units(float& a, float& b, float& c) {
    const uint64_t bits = Next();
    constexpr float kStep = 1.0f / 2097152.0f;
    a = static_cast<float>(static_cast<int32_t>(bits >> 43)) * kStep;
    b = static_cast<float>(static_cast<int32_t>((bits >> 22) & 0x1fffff)) * kStep;
    c = static_cast<float>(static_cast<int32_t>((bits >> 1) & 0x1fffff)) * kStep;
  }

 private:
  uint64_t state_;
};

}  // namespace host
