#include "game/stages/fitting/scene6.h"

#include <string>

#include "game/stages/fitting/s6_Drag1.h"

namespace {
host::Register<scene6> reg("scene6", scene6::Describe);

constexpr int kPieces = 9;
constexpr float kPickUpX = -3.1076f, kPickUpY = -2.306f;

std::string Piece(int i) { return "b" + std::to_string(i); }
}  // namespace

void scene6::Describe(host::KindBuilder<scene6>& k) {
  k.Method("MoveIn", &scene6::MoveIn).Method("addDrag1", &scene6::addDrag1);
  game::DescribeSkeleton(k);
}

void scene6::Start() {
  counter = 0;
  Schedule("MoveIn", 1);
}

void scene6::Update() { host::SetLandscapeLeft(); }

// Also called by the drag in the frame of each placement.
void scene6::MoveIn() {
  ++counter;
  if (counter > kPieces) {
    counter = 0;
    Schedule("Step20", 1);
    return;
  }
  Move(Piece(counter), {.x = kPickUpX, .y = kPickUpY}, {.t = 1, .ease = host::Ease::Linear, .then = "addDrag1"});
}

// Only now, so a piece can never be grabbed in flight; the drag's start
// record takes the pick-up spot as the place a released piece returns to.
void scene6::addDrag1() {
  host::SetSpriteColor("Arrow1", 1, 1, 1, 1);
  host::AttachComponent<s6_Drag1>(Piece(counter));
}

void scene6::Step20() { game::SkeletonStep20(*this, game::EndingOf("scene6")); }

void scene6::next1() { game::SkeletonNext1(*this, game::EndingOf("scene6")); }

void scene6::particles() { game::SkeletonParticles(game::EndingOf("scene6")); }

void scene6::play() { game::SkeletonPlay(game::EndingOf("scene6")); }
