#pragma once
// The ending every stage shares: Step20 logs and schedules next1; next1 plays
// the reward and brings the "next" button in; the tap on "next" runs play.
// A stage script derives from StageScript, hands it its own ending row, and
// holds only its own steps; RegisterStage publishes the ending's steps in the
// stage's method table under their names.
#include <string>

#include "host/api.h"

namespace game {

struct StageEnding {
  const char* log = "";             // written by Step20, exactly
  host::Vec2 next{};                // where "next" bounces to
  const char* rewardSound = "";     // played by particles
  const char* rewardParticles = ""; // and then these
  bool loadsNext = true;            // play loads the build index after the running one
  const char* then = "next1";       // the step Step20 schedules
};

class StageScript : public host::Behaviour {
 public:
  // The game is played in landscape only, every frame.
  void Update() override;

  // The stage's last task is done: Log(line), then Schedule(then, 1). A stage
  // that does more first overrides it and ends with StageScript::Step20().
  virtual void Step20();
  // particles(), then the bounce and the endless pulse of "next".
  virtual void next1();

  // Step20, next1, particles and play, under those names.
  template <class T>
  static void Publish(host::KindBuilder<T>& k) {
    k.Method("Step20", &StageScript::Step20)
        .Method("next1", &StageScript::next1)
        .Method("particles", &StageScript::particles)
        .Method("play", &StageScript::play);
  }

 protected:
  explicit StageScript(const StageEnding& ending) : ending_(&ending) {}
  const StageEnding& ending() const { return *ending_; }
  // Reward sound, then reward particles.
  void particles();

 private:
  // Reached only by the tap on "next", by name: the build index after the
  // running one (build.json's order).
  void play();

  const StageEnding* ending_;
};

// host::Register for a stage script: the stage's own table, then the ending's.
template <class T>
class RegisterStage {
 public:
  template <class Fn>
  RegisterStage(const std::string& name, Fn describe)
      : reg_(name, [describe](host::KindBuilder<T>& k) {
          describe(k);
          StageScript::Publish(k);
        }) {}

 private:
  host::Register<T> reg_;
};

}  // namespace game
