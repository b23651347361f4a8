#pragma once
// The help layer over every scene (the "help" prefab): after 8 s without a
// touch a hand shows the gesture on what can be done now, after 16 s the
// stage's spoken line plays; a tap lifts a piece and a tap at its place flies
// it there (easy touch); keys move a ring through what can be done and do it.
// It only adds pictures, a voice and ways to do the same step: every step
// goes through the pointer as a player's would.
#include <string>
#include <vector>

#include "game/help/doable.h"
#include "host/api.h"

namespace game::help {

class HelpLayer : public host::Behaviour {
 public:
  static constexpr float kHandAfter = 8, kVoiceAfter = 16;
  static constexpr float kPlaceReach = 1.5f;  // a tap this near a lifted piece's place puts it there
  static constexpr float kTapReach = 0.7f;    // hit areas at least 1.4 across
  static constexpr float kHeldHint = 1.5f;    // a piece held this long without a sign of its place gets one

  void Start() override;
  void Update() override;

 private:
  // help_layer.cpp: the idle hand and the voice.
  void Idle(const std::vector<Doable>& now);
  bool Held(const std::vector<Doable>& now);
  void ShowHand(const Doable& d);
  void HideHand();
  void AnimateHand();
  void Voice(const std::string& target);
  void Trace(const char* op, const std::string& target);
  // help_touch.cpp: easy touch, keys and the flights they start.
  bool Touched();  // a real press since the last frame (not one of ours)
  void EasyTouch(const std::vector<Doable>& now);
  void Keys(const std::vector<Doable>& now);
  void Lift(const Doable& d);
  void Drop();
  void Fly(const Doable& d);
  void TapOn(const Doable& d);
  void StepFlight(const std::vector<Doable>& now);
  void PlaceRing(const std::vector<Doable>& now);

  bool on_ = true, easy_ = true;
  Finds finds_;  // what DoableNow and the arrows look up, kept between frames
  std::string stage_;  // "scene4"; empty outside the stages
  // Idle hand.
  float idle_ = 0, handClock_ = 0;
  bool handShown_ = false, voiced_ = false;
  float held_ = 0;  // how long a held piece's place has shown nothing
  Doable hand_;
  host::Vec3 lastAt_{};
  std::string lastName_;
  // What the pointer has done, and how much of it was ours.
  uint64_t presses_ = 0, releases_ = 0, ownPresses_ = 0, ownReleases_ = 0;
  // Easy touch: the lifted piece.
  std::string lifted_;
  std::string liftedSlot_;
  float liftedSlotAlpha_ = 0;
  // A flight: our own press, moves along the path, hold, release.
  struct Flight {
    bool on = false;
    bool tap = false;
    std::string name, place;
    std::vector<host::Vec3> path;
    size_t leg = 0;
    host::Vec3 at{};
    float held = 0;
    int frame = 0;
    int tries = 0;
  } flight_;
  // Keys: the ring's choice, by name.
  std::string ring_;
  bool enterWaits_ = false;
};

}  // namespace game::help
