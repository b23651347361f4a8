/*
 * Handles one mortar course from first contact to finish. OnTriggerEnter readies the trowel, and
 * OnTriggerStay then uses the course's own alpha as its progress, so the class needs no fields.
 * Spreading goes on only while the layer's number equals GameManager's count.
 */
#include "game/stages/structure/LayerCollider.h"

#include <string>

#include "game/interaction/placement_drag.h"
#include "game/shell/GameManager.h"

namespace {
host::Register<LayerCollider> reg("LayerCollider");

constexpr const char* kStrokes[] = {"backs",      "KandiSide1", "KandiSide3",   "backs",        "KandiSide2",
                                    "KandiSide4", "KandiFront", "KandiFront",   "KandiPillar1", "KandiPillar1",
                                    "KandiUpper1", "KandiUpper2", "KandiUpper2", "KandiUpper2"};

// Mortar moved from the trowel to the course on each physics step.
constexpr float kSpread = 0.007f;
}  // namespace

const char* LayerCollider::StrokeOf(const std::string& layer) {
  // "Layer4" gives kStrokes[3], "backs"; "Layer15" matches nothing and gives null, on which
  // OnTriggerEnter stops.
  for (int n = 1; n <= 14; ++n)
    if (layer == "Layer" + std::to_string(n)) return kStrokes[n - 1];
  return nullptr;
}

void LayerCollider::OnTriggerEnter(host::Object& other) {
  host::EnableAnimator("kandi", true);
  const char* stroke = StrokeOf(host::NameOf(object()));
  if (!stroke) return;
  host::Log(" On Trigger Enter ");
  if (host::NameOf(other) != "moving") return;
  host::SetSpriteColor("cem1", 1, 1, 1, 1);
  host::SetSpriteColor("Arrow", 1, 1, 1, 0);
  // The drag goes before the snap below, so it cannot pull the trowel away again.
  host::DestroyComponent(other, "s4_Drag1");
  host::PlayAnimation("kandi", stroke);
  // The layer's first child marks the snap spot, so each layer needs one.
  const host::Vec3 snap = host::GetPosition(host::ChildAt(object(), 0));
  host::SetPosition(other, {snap.x, snap.y, 0});
}

void LayerCollider::OnTriggerStay(host::Object& other) {
  if (host::NameOf(object()) != "Layer" + std::to_string(GameManager::Instance()->count)) return;
  if (host::NameOf(other) != "moving") return;
  const float alpha = host::GetSpriteColor(object()).a;
  // From alpha 0, 143 steps of 0.007 reach about 1.001, and the next step goes on to the finish.
  if (alpha <= 1) {
    // Stored unclamped: the step that reads past 1 finishes the course.
    host::SetSpriteColor(object(), 1, 1, 1, alpha + kSpread);
    host::SetSpriteColor("cem1", 1, 1, 1, host::GetSpriteColor("cem1").a - kSpread);
    return;
  }
  host::EnableAnimator("kandi", false);
  host::ResetAnimator("kandi");
  host::SetLocalPosition("kandi", {0, 0, 0});
  host::SetSpriteColor("Arrow", 1, 1, 1, 0);
  // With both colliders off, this pair sends no more stay events that would run the finish twice.
  host::EnableCollider(other, false);
  host::EnableCollider(object(), false);
  game::CallStageMethod("scene4", "KandiBack");
}
