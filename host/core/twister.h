#pragma once
// The game's seeded generator: the 32-bit Mersenne twister, drawing for a seed
// exactly what std::mt19937 draws, but renewing its state one word a draw
// rather than all 624 words at every 624th draw, which made that draw's frame
// as slow as a burst of particles.
#include <cstdint>

namespace host {

class Twister {
 public:
  using result_type = uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xffffffffu; }

  explicit Twister(uint32_t seed = 5489u) {
    s_[0] = seed;
    for (uint32_t i = 1; i < kWords; ++i) s_[i] = 1812433253u * (s_[i - 1] ^ (s_[i - 1] >> 30)) + i;
  }

  result_type operator()() {
    // Word i's renewal reads words i + 1 and i + 397, wrapping: those past
    // the end are renewed already, as when all are renewed in order at once.
    const uint32_t i = next_;
    const uint32_t after = i + 1 == kWords ? 0 : i + 1;
    const uint32_t far = i + kShift < kWords ? i + kShift : i + kShift - kWords;
    const uint32_t y = (s_[i] & 0x80000000u) | (s_[after] & 0x7fffffffu);
    s_[i] = s_[far] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    next_ = after;
    uint32_t z = s_[i];
    z ^= z >> 11;
    z ^= (z << 7) & 0x9d2c5680u;
    z ^= (z << 15) & 0xefc60000u;
    return z ^ (z >> 18);
  }

 private:
  static constexpr uint32_t kWords = 624, kShift = 397;
  uint32_t s_[kWords];
  uint32_t next_ = 0;
};

}  // namespace host
