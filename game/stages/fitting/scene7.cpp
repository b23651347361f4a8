#include "game/stages/fitting/scene7.h"

#include "game/stages/fitting/fitting_batches.h"

namespace {
host::Register<scene7> reg("scene7", scene7::Describe);

// One batch, no camera pan: each piece flies in for a second, in a line.
const game::FittingBatch kPieces{0, 0, "MoveIn", 5, "Step20", true, 0.0903f, -2.5613f, "addDrag1", "Arrow1", "s7_Drag1",
                                 1.0f, host::Ease::Linear};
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
void scene7::MoveIn() { game::BatchPiece(*this, counter, "b", kPieces); }

// Only now, so a piece can never be grabbed in flight; the drag's start
// record takes the pick-up spot as the place a released piece returns to.
void scene7::addDrag1() { game::BatchDrag(counter, "b", kPieces); }

void scene7::Step20() { game::SkeletonStep20(*this, game::EndingOf("scene7")); }

void scene7::next1() { game::SkeletonNext1(*this, game::EndingOf("scene7")); }

void scene7::particles() { game::SkeletonParticles(game::EndingOf("scene7")); }

void scene7::play() { game::SkeletonPlay(game::EndingOf("scene7")); }
