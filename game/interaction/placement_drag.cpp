/*
 * Carries a placement drag from grab to slot, driven by the PlacementMember row of each drag
 * class. Pointer down reveals the slot faintly and points the arrow at it; every drag step then
 * runs PlaceSprites, so a piece is placed while still held, not on release. Pointer up undoes the
 * hints and sends the piece back to its start record.
 */
#include "game/interaction/placement_drag.h"

#include "game/shell/GameManager.h"

namespace game {

namespace {

constexpr int kHeldOrder = 200;
constexpr float kReach = 0.4f;

std::string SlotOf(const host::Behaviour& self) { return host::NameOf(self.object()) + "a"; }

// Null when the piece has no row; callers then skip its sound and particles, and for wall pieces
// the stage call too.
const PlacementReward* RewardOf(const PlacementMember& m, const std::string& piece) {
  for (const PlacementReward& r : m.rewards)
    if (piece == r.piece) return &r;
  return nullptr;
}

void Hide(const host::Target& obj) { host::SetSpriteColor(obj, 1, 1, 1, 0); }

// The wall pieces reward before they tell the stage, and each piece names its own step.
void PlaceWallPiece(host::Behaviour& self, const PlacementMember& m, const std::string& piece) {
  if (const PlacementReward* r = RewardOf(m, piece)) {
    host::PlaySound(r->sound);
    host::PlayParticles(r->particles);
    CallStageMethod(m.stage, r->method);
    host::DestroyObject(self.object());
  }
  // This count is the GameManager's, not the drag class's own, and it is read after the stage
  // method has run, so a change made there decides which layer is hidden.
  Hide("Layer" + std::to_string(GameManager::Instance()->count));
  host::SetSortingOrder(self.object(), 0);
  Hide("Arrow");
}

}  // namespace

void CallStageMethod(const char* stage, const char* method) {
  host::CallPublished(stage, method);
}

void PlacementPointerDown(host::Behaviour& self, ToolDragCore& d, const PlacementMember& m) {
  PointerDownOffset(self, d);
  const std::string slot = SlotOf(self);
  host::SetSpriteColor(slot, 1, 1, 1, 0.3f);
  PickUp(self, kHeldOrder);
  if (m.batchHint) Hide(m.batchHint);
  // The slot's local coordinates serve as the arrow's world coordinates.
  host::Vec3 at = host::GetLocalPosition(slot);
  downArrow(at.x, at.y + 0.75f);
  d.ActionDownEvent.Raise();
}

void PlacementPointerUp(host::Behaviour& self, ToolDragCore& d, const PlacementMember& m) {
  host::ShowCursor();
  Hide(SlotOf(self));
  PutBack(self, d);
  Hide("Arrow");
  if (m.batchHint) host::SetSpriteColor(m.batchHint, 1, 1, 1, 1);
  d.ActionUpEvent.Raise();
}

void PlaceSprites(host::Behaviour& self, int& count, const PlacementMember& m, const std::string& first_object,
                  const std::string& second_object) {
  const host::Vec3 p = host::GetPosition(first_object);
  const host::Vec3 s = host::GetPosition(second_object);
  // The reach is a square with open edges: with the slot at x = 2, a piece at 1.7 passes and one
  // at 2.5 does not.
  if (!(p.x > s.x - kReach)) return;
  if (!(p.y > s.y - kReach)) return;
  if (!(p.x < s.x + kReach)) return;
  if (!(p.y < s.y + kReach)) return;

  host::DestroyComponent(first_object, m.kind);
  Hide(first_object);
  host::SetSpriteColor(second_object, 1, 1, 1, 1);
  // Raised before the stage is told, so a stage method that reads the count already sees this
  // placement.
  ++count;
  // Wall pieces leave here, because their row has no common stageMethod to call.
  if (m.wallPieces) return PlaceWallPiece(self, m, first_object);

  // The stage may bring in its next piece from within this call.
  CallStageMethod(m.stage, m.stageMethod);
  if (const PlacementReward* r = RewardOf(m, first_object)) {
    host::PlaySound(r->sound);
    host::PlayParticles(r->particles);
  }
  host::DestroyObject(self.object());
  host::SetSortingOrder(self.object(), 0);
  Hide("Arrow");
  if (m.batchHint) Hide(m.batchHint);
}

}  // namespace game
