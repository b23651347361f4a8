#pragma once
// What a player can do now: each shown, live button, and each draggable piece
// with the place its drag leads to. The idle hand, easy touch and keys all
// read this one list, walked from the live behaviours.
#include <functional>
#include <string>
#include <vector>

#include "host/api.h"

namespace game::help {

struct Doable {
  std::string name;  // the object touched
  host::ObjectId id;  // and its handle
  bool drag = false;  // false: a tap
  host::Vec3 at{};   // where it is, world
  // Drags: the points the piece passes on its way (a trowel dips in the
  // bucket first), the last one its place; and that place's name.
  std::vector<host::Vec3> path;
  std::string place;
  std::string slot;  // a placement piece's slot, whose outline shows while lifted
  // An area place (the mixer's opening, a wall to smooth): whether a point lies in it.
  std::function<bool(host::Vec3)> inside;
};

// In scene order, drags before taps.
std::vector<Doable> DoableNow();
// The one a hand points at: "next" once it shows; else what a shown hint
// arrow points at; else the first drag; else the first tap that is not the
// shell's (mute, privacy).
const Doable* CurrentTarget(const std::vector<Doable>& all);

// Where the stage's hint arrows ("Arrow", "Arrow1", ...) show now, and
// whether one shows near p: the game itself points there.
std::vector<host::Vec3> ShownArrows();
bool ArrowNear(host::Vec3 p);

}  // namespace game::help
