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

  // A particle's six uniform values in [0, 1) come from one draw, each from
  // bits of one of its 32-bit halves, so that they are split several at a
  // time: 16 bits for its direction, 12 for its speed, 10 each for its life
  // and size, 8 each for its spin and colour. Even 8 bits are finer steps than
  // a particle shows.
  struct Field {
    bool high;  // in the draw's high half
    int shift, bits;
  };
  static constexpr Field kParticle[6] = {{true, 16, 16}, {false, 20, 12}, {false, 10, 10},
                                         {false, 0, 10},  {true, 8, 8},    {true, 0, 8}};
  static float Unit(uint32_t half, const Field& f) {
    const float step = 1.0f / static_cast<float>(1u << f.bits);  // a power of two: exact
    return static_cast<float>(static_cast<int32_t>((half >> f.shift) & ((1u << f.bits) - 1))) * step;
  }
  // One particle's six values, as a burst draws them.
  void Particle(float (&u)[6]) {
    const uint64_t d = Next();
    for (int k = 0; k < 6; ++k)
      u[k] = Unit(kParticle[k].high ? static_cast<uint32_t>(d >> 32) : static_cast<uint32_t>(d), kParticle[k]);
  }

 private:
  uint64_t state_;
};

}  // namespace host
