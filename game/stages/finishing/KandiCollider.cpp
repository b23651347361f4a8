/*
 * Turns the trowel's touches into progress, two per patch. The touch on "bLayer" loads the trowel
 * and opens the collider of the patch that GameManager's LayerNum points to; the touch on a patch
 * finds its row by tag, shows the plaster and calls the stage's method from that row. The flag
 * aarroo goes up at the first touch and down at the second.
 */
#include "game/stages/finishing/KandiCollider.h"

#include <string>

#include "game/shell/GameManager.h"
#include "game/stages/finishing/scene8.h"

static host::Register<KandiCollider> reg("KandiCollider");

namespace {

// Patches are told apart by wall through their tag.
struct PatchRow {
  const char* tag;
  int GameManager::*counter;  // for the log line
  // A member pointer, called on the scene8 component found at the time of the touch.
  void (scene8::*back)();
  const char* sound;
  const char* particles;
};

const PatchRow kRows[] = {
    {"LayerNumber1", &GameManager::LayerNum1, &scene8::BaltiBack, "tasksound", "Hit1"},
    {"LayerNumber2", &GameManager::LayerNum2, &scene8::BaltiBack2, "tasksound1", "Hit2"},
    {"LayerNumber3", &GameManager::LayerNum3, &scene8::BaltiBack3, "bestsound", "Hit3"},
    {"LayerNumber4", &GameManager::LayerNum4, &scene8::BaltiBack4, "tasksound", "Hit5"},
};

// Changes alpha alone: a hidden object stays active, and its collider is switched separately.
void Show(const host::Target& t, bool on) { host::SetSpriteColor(t, 1, 1, 1, on ? 1.0f : 0.0f); }

}  // namespace

void KandiCollider::OnTriggerEnter(host::Object& other) {
  // The trigger's name has three a's in a row; "kaandi", which carries the drag script, is another
  // object.
  if (host::NameOf(object()) != "kaaandi") return;
  GameManager* gm = GameManager::Instance();
  if (host::NameOf(other) == "bLayer") {
    host::Log(" Kaandi And Balti  Collision ");
    // Off until the stage opens the next patch, so a second dip loads nothing.
    host::EnableCollider("bLayer", false);
    Show("kLayer", true);
    host::EnableCollider(other, false);
    host::EnableCollider("Layer" + std::to_string(gm->LayerNum), true);
    Show("Arrow", false);
    gm->aarroo = true;
  }
  const std::string tag = host::TagOf(other);
  for (const PatchRow& row : kRows) {
    if (tag != row.tag) continue;
    host::Log(" Kaandi And Layer " + std::to_string(gm->*row.counter) + "  Collision ");
    host::EnableCollider(other, false);
    Show(other, true);
    Show("kLayer", false);
    (host::RequireComponent<scene8>("scene8", "scene8").*row.back)();
    // Ends the drag once the load is laid.
    host::DestroyComponent("kaandi", "s8_Drag1");
    Show("Arrow", false);
    Show("Arrow1", false);
    host::PlaySound(row.sound);
    host::PlayParticles(row.particles);
    gm->aarroo = false;
    break;
  }
}
