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

// What the help looks for every frame, found again only when the world's
// objects or parts change (host::ObjectsVersion). Kept by a caller that lives
// in one world; without one, each call looks everything up.
struct Finds {
  uint64_t version = ~uint64_t{0};
  host::PointableCache pointable;
  std::vector<host::ObjectId> ids;  // this frame's pointable objects
  std::vector<uint32_t> kinds;      // the drag kinds of each of pointable.withParts
  // Of the arrow and patch names, those some object had: a name made later
  // moves the version, and one gone is found missing at its lookup.
  struct Name {
    const std::string* name;
    host::ObjectId only;  // the one object of that name; none when several share it
  };
  std::vector<Name> arrows, patches;
  void Refresh();
};

// In scene order, drags before taps.
std::vector<Doable> DoableNow(Finds* finds = nullptr);
// The one a hand points at: "next" once it shows; else what a shown hint
// arrow points at; else the first drag; else the first tap that is not the
// shell's (mute, privacy).
const Doable* CurrentTarget(const std::vector<Doable>& all, Finds* finds = nullptr);

// Where the stage's hint arrows ("Arrow", "Arrow1", ...) show now, and
// whether one shows near p: the game itself points there.
std::vector<host::Vec3> ShownArrows(Finds* finds = nullptr);
bool ArrowNear(host::Vec3 p, Finds* finds = nullptr);

}  // namespace game::help
