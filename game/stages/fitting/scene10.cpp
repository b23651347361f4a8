/*
 * Runs two batches of pieces through the shared batch functions, with one counter carried from the
 * first into the second. Start schedules CameraMove1, and from there the method names stored in
 * kBatch1 and kBatch2 pick the next step, up to Step20 after the fifteenth piece. The last four
 * methods hand over to the shared ending.
 */
#include "game/stages/fitting/scene10.h"

#include "game/ads/VoAdsManager.h"
#include "game/stages/fitting/fitting_batches.h"

namespace {
host::Register<scene10> reg("scene10", scene10::Describe);

// The method names must match those bound in Describe, and "s10_Drag1" the drag's registration.
const game::FittingBatch kBatch1{0, 5.75f, "Move1", 8, "CameraMove2", false, 3.5f, 6.37f,
                                 "addDrag1", "Arrow1", "s10_Drag1"};
// 15 is a running total, not a batch size: pieces 9 to 15 make seven. The flag is true only in
// this batch, which leads to Step20.
const game::FittingBatch kBatch2{0, -0.26f, "Move2", 15, "Step20", true, -0.1729f, -1.015f,
                                 "addDrag2", "Arrow2", "s10_Drag2"};
const char* const kPiece = "top";

const game::StageEnding& Ending() {
  static const game::StageEnding& e = game::EndingOf("scene10");
  return e;
}
}  // namespace

void scene10::Describe(host::KindBuilder<scene10>& k) {
  k.Field("counter", &scene10::counter)
      .Field("house1", &scene10::house1)
      .Field("house2", &scene10::house2)
      .Field("house3", &scene10::house3)
      .Method("CameraMove1", &scene10::CameraMove1)
      .Method("Move1", &scene10::Move1)
      .Method("addDrag1", &scene10::addDrag1)
      .Method("CameraMove2", &scene10::CameraMove2)
      .Method("Move2", &scene10::Move2)
      .Method("addDrag2", &scene10::addDrag2);
  // Step20, which kBatch2 names, is not bound above. The friend declaration in the header lets
  // this call reach the private particles and play.
  game::DescribeSkeleton(k);
}

void scene10::Awake() { game::ShowChosenHouse(house1, house2, house3); }

void scene10::Start() {
  VoAdsManager::HideBanner();
  counter = 0;
  Schedule("CameraMove1", 1);
}

void scene10::Update() { host::SetLandscapeLeft(); }

void scene10::CameraMove1() { game::BatchCamera(*this, kBatch1); }
void scene10::Move1() { game::BatchPiece(*this, counter, kPiece, kBatch1); }
void scene10::addDrag1() { game::BatchDrag(counter, kPiece, kBatch1); }
void scene10::CameraMove2() { game::BatchCamera(*this, kBatch2); }
void scene10::Move2() { game::BatchPiece(*this, counter, kPiece, kBatch2); }
void scene10::addDrag2() { game::BatchDrag(counter, kPiece, kBatch2); }

void scene10::Step20() { game::SkeletonStep20(*this, Ending()); }
void scene10::next1() { game::SkeletonNext1(*this, Ending()); }
void scene10::particles() { game::SkeletonParticles(Ending()); }
void scene10::play() { game::SkeletonPlay(Ending()); }
