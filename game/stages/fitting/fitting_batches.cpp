/*
 * Drives a fitting stage from its plan, one piece at a time. PieceStep flies a piece in, DragStep
 * makes it draggable, and the next call of PieceStep takes the following piece or moves on to the
 * next batch. All steps share counter, which both names the current piece and shows when a batch
 * is over.
 */
#include "game/stages/fitting/fitting_batches.h"

#include "game/ads/VoAdsManager.h"
#include "game/shell/GameManager.h"

namespace game {

void ShowChosenHouse(const host::ObjectRef& house1, const host::ObjectRef& house2, const host::ObjectRef& house3) {
  const int colour = GameManager::Instance()->ColourNumber;
  if (colour < 1 || colour > 3) return;
  host::SetActive(house1, colour == 1);
  host::SetActive(house2, colour == 2);
  host::SetActive(house3, colour == 3);
}

void FittingStage::Awake() {
  if (plan_->showsHouse) ShowChosenHouse(house1, house2, house3);
}

void FittingStage::Start() {
  if (plan_->hidesBanner) VoAdsManager::HideBanner();
  counter = 0;
  // A plan needs at least one batch, as front() on an empty span is undefined.
  const FittingBatch& first = plan_->batches.front();
  Schedule(first.cameraStep ? first.cameraStep : first.pieceStep, 1);
}

const char* FittingStage::After(std::size_t k) const {
  if (k + 1 == plan_->batches.size()) return "Step20";
  const FittingBatch& next = plan_->batches[k + 1];
  return next.cameraStep ? next.cameraStep : next.pieceStep;
}

void FittingStage::CameraStep(std::size_t k) {
  const FittingBatch& b = plan_->batches[k];
  Move("LumoCamera", {.x = b.camera.x, .y = b.camera.y},
       {.t = 1, .d = 0.3f, .ease = host::Ease::Linear, .then = b.pieceStep});
}

void FittingStage::PieceStep(std::size_t k) {
  const FittingBatch& b = plan_->batches[k];
  counter += 1;
  // With limits 8 and 15, the ninth call steps back to 8, so batch two opens with piece 9; the
  // sixteenth resets to 0 and leads to Step20.
  if (counter > b.limit) {
    // Numbering runs on: the next batch's first piece is limit + 1.
    counter = k + 1 == plan_->batches.size() ? 0 : b.limit;
    Schedule(After(k), 1);
    return;
  }
  Move(plan_->piece + std::to_string(counter), {.x = b.pick.x, .y = b.pick.y},
       {.t = plan_->flight, .ease = plan_->flightEase, .then = b.completion});
}

void FittingStage::DragStep(std::size_t k) {
  const FittingBatch& b = plan_->batches[k];
  host::SetSpriteColor(b.hint, 1, 1, 1, 1);
  host::AttachComponent(plan_->piece + std::to_string(counter), b.drag);
}

}  // namespace game
