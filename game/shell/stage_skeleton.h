#pragma once
// The ending every stage shares: Step20 logs and schedules next1; next1 plays
// the reward and brings the "next" button in; the tap on "next" runs play.
// Each stage script keeps its own Step20/next1/particles/play methods and
// forwards them here with its row of the table.
#include <string>

#include "host/api.h"

namespace game {

struct StageEnding {
  const char* script;  // stage script class, e.g. "scene1"
  const char* log;     // written by Step20, exactly
  float nextX, nextY;  // where "next" bounces to
  const char* rewardSound;
  const char* rewardParticles;
  bool loadsNext;  // play loads the build index after the running one
  const char* then = "next1";  // the step Step20 schedules
};

// The row for a stage script ("scene1" ... "scene12"); HostError if unknown.
const StageEnding& EndingOf(const std::string& script);

// Step20: Log(line), then Schedule(next1, 1) on the script (the finale: next11).
void SkeletonStep20(host::Behaviour& script, const StageEnding& e);
// next1: particles(), then the bounce and the endless pulse of "next".
void SkeletonNext1(host::Behaviour& script, const StageEnding& e);
// particles: reward sound, then reward particles.
void SkeletonParticles(const StageEnding& e);
// play: load the build index after the running one (build.json's order).
void SkeletonPlay(const StageEnding& e);

// Registers the skeleton's methods on a stage script's kind. The class must
// make these members reachable (public, or befriend its registration).
template <class T>
void DescribeSkeleton(host::KindBuilder<T>& k) {
  k.Method("Step20", &T::Step20).Method("next1", &T::next1).Method("particles", &T::particles).Method("play", &T::play);
}

}  // namespace game
