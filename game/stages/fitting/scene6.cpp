#include "game/stages/fitting/scene6.h"

#include "game/stages/fitting/fitting_batches.h"

namespace {
host::Register<scene6> reg("scene6", scene6::Describe);

// One batch, no camera pan: each piece flies in for a second, in a line.
const game::FittingBatch kPieces{0, 0, "MoveIn", 9, "Step20", true, -3.1076f, -2.306f, "addDrag1", "Arrow1", "s6_Drag1",
                                 1.0f, host::Ease::Linear};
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
void scene6::MoveIn() { game::BatchPiece(*this, counter, "b", kPieces); }

// Only now, so a piece can never be grabbed in flight; the drag's start
// record takes the pick-up spot as the place a released piece returns to.
void scene6::addDrag1() { game::BatchDrag(counter, "b", kPieces); }

void scene6::Step20() { game::SkeletonStep20(*this, game::EndingOf("scene6")); }

void scene6::next1() { game::SkeletonNext1(*this, game::EndingOf("scene6")); }

void scene6::particles() { game::SkeletonParticles(game::EndingOf("scene6")); }

void scene6::play() { game::SkeletonPlay(game::EndingOf("scene6")); }
