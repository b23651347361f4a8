/*
 * Polls its own particle system until it plays, then runs a timer chain in which Burst places and
 * plays one system and schedules itself again. running_ lets Update start that chain only once.
 */
#include "game/stages/fitting/s12_Fireworks.h"

#include <string>

namespace {
host::Register<s12_Fireworks> reg("s12_Fireworks", s12_Fireworks::Describe);
constexpr int kBursts = 5;
}  // namespace

void s12_Fireworks::Describe(host::KindBuilder<s12_Fireworks>& k) {
  k.Field("left", &s12_Fireworks::left)
      .Field("right", &s12_Fireworks::right)
      .Field("low", &s12_Fireworks::low)
      .Field("high", &s12_Fireworks::high)
      .Field("gap", &s12_Fireworks::gap)
      .Method("Burst", &s12_Fireworks::Burst);
}

void s12_Fireworks::Update() {
  // Waits for the stage to light the fireworks, then keeps its own time.
  if (running_ || !host::IsParticlesPlaying(object())) return;
  running_ = true;
  Schedule("Burst", 0.3f);
}

void s12_Fireworks::Burst() {
  // Cycles through 1 to 5: next_ = 4 gives 5, next_ = 5 gives 1 again, and next_ = 7 gives 3.
  const int n = next_ % kBursts + 1;
  next_ += 1;
  const std::string burst = "s12_burst" + std::to_string(n);
  host::SetPosition(burst, {host::RandomRange(left, right), host::RandomRange(low, high), 0});
  host::PlayParticles(burst);
  host::PlaySound(n % 2 ? "s12_bang1" : "s12_bang2");
  Schedule("Burst", host::RandomRange(gap, 2 * gap));
}
