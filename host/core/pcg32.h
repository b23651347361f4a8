#pragma once
// A small, fast seeded generator (permuted congruential, 64-bit state, 32-bit
// output) for cosmetic randomness such as particles: a few instructions a draw
// where a burst needs hundreds of draws in one frame.
#include <cstdint>

namespace host {

class Pcg32 {
 public:
  // `stream` picks one of 2^63 independent sequences for the same seed.
  explicit Pcg32(uint64_t seed = 0, uint64_t stream = 0) : inc_((stream << 1) | 1) {
    Next();
    state_ += seed;
    Next();
  }

  uint32_t Next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rot = static_cast<uint32_t>(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
  }

  // Uniform in [0, 1): the top 24 bits, every value a float holds exactly.
  float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

 private:
  uint64_t state_ = 0;
  uint64_t inc_;
};

}  // namespace host
