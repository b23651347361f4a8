#include "game/stages/fitting/scene7.h"

#include <string>

#include "game/stages/fitting/s7_Drag1.h"

namespace {
host::Register<scene7> reg("scene7", scene7::Describe);

constexpr int kPieces = 5;
constexpr float kPickUpX = 0.0903f, kPickUpY = -2.5613f;

std::string Piece(int i) { return "b" + std::to_string(i); }
}  // namespace

void scene7::Describe(host::KindBuilder<scene7>& k) {
  k.Method("MoveIn", &scene7::MoveIn).Method("addDrag1", &scene7::addDrag1);
  game::DescribeSkeleton(k);
}

void scene7::Start() {
  counter = 0;
  Schedule("MoveIn", 1);
}

void scene7::Update() { host::SetLandscapeLeft(); }

// Also called by the drag in the frame of each placement.
void scene7::MoveIn() {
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
void scene7::addDrag1() {
  host::SetSpriteColor("Arrow1", 1, 1, 1, 1);
  host::AttachComponent<s7_Drag1>(Piece(counter));
}

void scene7::Step20() { game::SkeletonStep20(*this, game::EndingOf("scene7")); }

void scene7::next1() { game::SkeletonNext1(*this, game::EndingOf("scene7")); }

void scene7::particles() { game::SkeletonParticles(game::EndingOf("scene7")); }

void scene7::play() { game::SkeletonPlay(game::EndingOf("scene7")); }
