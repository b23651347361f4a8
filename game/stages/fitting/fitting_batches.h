#pragma once
// What the fitting-out stages share: the house in the colour picked in the
// painting stage, and the batch cycle (camera pan, one piece at a time to the
// pick-up spot, drag, next piece). The interior and food stages are one batch
// without a pan.
#include <string>

#include "host/api.h"

namespace game {

// Switches on the house of GameManager::ColourNumber (1, 2 or 3) and off the
// other two. Any other number leaves all three as the scene has them.
void ShowChosenHouse(const host::ObjectRef& house1, const host::ObjectRef& house2, const host::ObjectRef& house3);

struct FittingBatch {
  float cameraX, cameraY;  // where the camera pans for this batch
  const char* pieceStep;   // brings the next piece in; the drag calls it on each placement
  int limit;               // number of the batch's last piece
  const char* atLimit;     // scheduled one second after the last placement
  bool last;               // the last batch puts counter back to 0, the others to `limit`
  float pickX, pickY;      // pick-up spot
  const char* completion;  // makes the arrived piece draggable
  const char* hint;        // batch hint sprite
  const char* drag;        // placement drag kind
  float flight = 0.7f;     // how the piece flies to the pick-up spot
  host::Ease flightEase = host::Ease::OutBounce;
};

// Camera step: pan to the batch, then its piece step.
void BatchCamera(host::Behaviour& script, const FittingBatch& b);
// Piece step: the next piece flies to the pick-up spot, or the batch is over.
void BatchPiece(host::Behaviour& script, int& counter, const std::string& prefix, const FittingBatch& b);
// Completion step: the hint shows and the piece becomes draggable.
void BatchDrag(int counter, const std::string& prefix, const FittingBatch& b);

}  // namespace game
