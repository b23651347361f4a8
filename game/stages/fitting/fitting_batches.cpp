/*
 * Supplies the steps the fitting stages share: a stage passes its own script, counter and batch
 * data, and the batch's step names link pan, piece and drag into a cycle.
 */
#include "game/stages/fitting/fitting_batches.h"

#include "game/shell/GameManager.h"

namespace game {

void ShowChosenHouse(const host::ObjectRef& house1, const host::ObjectRef& house2, const host::ObjectRef& house3) {
  const int colour = GameManager::Instance()->ColourNumber;
  if (colour < 1 || colour > 3) return;
  host::SetActive(house1, colour == 1);
  host::SetActive(house2, colour == 2);
  host::SetActive(house3, colour == 3);
}

void BatchCamera(host::Behaviour& script, const FittingBatch& b) {
  script.Move("LumoCamera", {.x = b.cameraX, .y = b.cameraY},
              {.t = 1, .d = 0.3f, .ease = host::Ease::Linear, .then = b.pieceStep});
}

void BatchPiece(host::Behaviour& script, int& counter, const std::string& prefix, const FittingBatch& b) {
  // With limit 4, a counter of 3 becomes 4 and piece 4 flies in; the next call reaches 5, resets
  // the counter and schedules atLimit.
  counter += 1;
  if (counter > b.limit) {
    // Numbering runs on: the next batch's first piece is limit + 1.
    counter = b.last ? 0 : b.limit;
    script.Schedule(b.atLimit, 1);
    return;
  }
  script.Move(prefix + std::to_string(counter), {.x = b.pickX, .y = b.pickY},
              {.t = b.flight, .ease = b.flightEase, .then = b.completion});
}

// Needs the counter as BatchPiece left it, since the number picks the piece that has just arrived.
void BatchDrag(int counter, const std::string& prefix, const FittingBatch& b) {
  host::SetSpriteColor(b.hint, 1, 1, 1, 1);
  host::AttachComponent(prefix + std::to_string(counter), b.drag);
}

}  // namespace game
