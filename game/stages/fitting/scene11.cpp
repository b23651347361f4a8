/*
 * Takes the stage through four batches, each a camera move, a piece step and a drag step that pass
 * the same counter and their own kBatch data to shared functions. The strings in that data chain
 * the steps: the limits 4, 6 and 8 lead to the next camera move, and 18 leads to Step20. Start
 * sets the chain going after a second.
 */
#include "game/stages/fitting/scene11.h"

#include "game/stages/fitting/fitting_batches.h"

namespace {
host::Register<scene11> reg("scene11", scene11::Describe);

// The step names are looked up as text, so each must be spelt as in Describe; the drag name must
// equal the one s11_Drag1 registers.
const game::FittingBatch kBatch1{0, 5.75f, "Move1", 4, "CameraMove2", false, -3.9f, 6.63f,
                                 "addDrag1", "Arrow1", "s11_Drag1"};
// The x values are negative here and mirrored in kBatch3, which serves the opposite wing.
const game::FittingBatch kBatch2{-5.25f, -0.73f, "Move2", 6, "CameraMove3", false, -5.34f, -3.28f,
                                 "addDrag2", "Arrow2", "s11_Drag2"};
const game::FittingBatch kBatch3{5.25f, -0.82f, "Move3", 8, "CameraMove4", false, 5.34f, -3.41f,
                                 "addDrag3", "Arrow3", "s11_Drag3"};
// Pieces 9 to 18, ten in all, since the limit counts from the start of the stage. Only this batch
// sets the flag, as no other batch follows it.
const game::FittingBatch kBatch4{0.06f, -1.62f, "Move4", 18, "Step20", true, 0, -2.75f,
                                 "addDrag4", "Arrow4", "s11_Drag4"};
const char* const kPiece = "window";

// The lookup waits for the first call instead of running during static initialization, and the
// reference is then reused.
const game::StageEnding& Ending() {
  static const game::StageEnding& e = game::EndingOf("scene11");
  return e;
}
}  // namespace

void scene11::Describe(host::KindBuilder<scene11>& k) {
  k.Field("counter", &scene11::counter)
      .Field("house1", &scene11::house1)
      .Field("house2", &scene11::house2)
      .Field("house3", &scene11::house3)
      .Method("CameraMove1", &scene11::CameraMove1)
      .Method("Move1", &scene11::Move1)
      .Method("addDrag1", &scene11::addDrag1)
      .Method("CameraMove2", &scene11::CameraMove2)
      .Method("Move2", &scene11::Move2)
      .Method("addDrag2", &scene11::addDrag2)
      .Method("CameraMove3", &scene11::CameraMove3)
      .Method("Move3", &scene11::Move3)
      .Method("addDrag3", &scene11::addDrag3)
      .Method("CameraMove4", &scene11::CameraMove4)
      .Method("Move4", &scene11::Move4)
      .Method("addDrag4", &scene11::addDrag4);
  game::DescribeSkeleton(k);
}

void scene11::Awake() { game::ShowChosenHouse(house1, house2, house3); }

void scene11::Start() {
  // Reset before the first step is scheduled, because all four batches count on from this value.
  counter = 0;
  Schedule("CameraMove1", 1);
}

void scene11::Update() { host::SetLandscapeLeft(); }

void scene11::CameraMove1() { game::BatchCamera(*this, kBatch1); }
void scene11::Move1() { game::BatchPiece(*this, counter, kPiece, kBatch1); }
void scene11::addDrag1() { game::BatchDrag(counter, kPiece, kBatch1); }
void scene11::CameraMove2() { game::BatchCamera(*this, kBatch2); }
void scene11::Move2() { game::BatchPiece(*this, counter, kPiece, kBatch2); }
void scene11::addDrag2() { game::BatchDrag(counter, kPiece, kBatch2); }
void scene11::CameraMove3() { game::BatchCamera(*this, kBatch3); }
void scene11::Move3() { game::BatchPiece(*this, counter, kPiece, kBatch3); }
void scene11::addDrag3() { game::BatchDrag(counter, kPiece, kBatch3); }
void scene11::CameraMove4() { game::BatchCamera(*this, kBatch4); }
void scene11::Move4() { game::BatchPiece(*this, counter, kPiece, kBatch4); }
void scene11::addDrag4() { game::BatchDrag(counter, kPiece, kBatch4); }

void scene11::Step20() { game::SkeletonStep20(*this, Ending()); }
void scene11::next1() { game::SkeletonNext1(*this, Ending()); }
void scene11::particles() { game::SkeletonParticles(Ending()); }
void scene11::play() { game::SkeletonPlay(Ending()); }
