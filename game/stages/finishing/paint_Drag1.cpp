/*
 * Drives the brush through dipping and painting for four walls. GameManager's flags say which task
 * is open, and kWalls ties each pair of them to a wall's sprites, hint place and scene9 callbacks.
 * A drag of the brush offers its position to Dip and Paint for each wall, and a task acts only if
 * its flag is up and the brush is in its area. A finished task removes the component, tells scene9
 * and lowers its flags; this code raises none, so the next task has to be opened elsewhere.
 */
#include "game/stages/finishing/paint_Drag1.h"

#include <cmath>

#include "game/shell/GameManager.h"
#include "game/stages/finishing/scene9.h"

static host::Register<paint_Drag1> reg("paint_Drag1");

namespace {

// One row per wall. The pointers to members let the same Dip and Paint serve all four, so a
// further wall needs a row here, a higher bound in OnPointerDrag and its flags in OnPointerUp's
// list.
struct Wall {
  bool GameManager::*dip;
  bool GameManager::*paint;
  float hintX, hintY;
  const char* coat;
  const char* plaster;
  const char* dipLog;
  const char* paintLog;
  const char* stepLog;
  void (scene9::*dipped)();
  void (scene9::*painted)();
};

const Wall kWalls[] = {
    {&GameManager::p1, &GameManager::p2, -2.9f, 1.37f, "colour1", "cement1", "BALTIIII  mein   1   debug",
     "brush 1   debug", " colour  1 dim dim dim ", &scene9::brushBack1, &scene9::brushBack11},
    {&GameManager::p3, &GameManager::p4, 3.25f, 1.92f, "colour2", "cement2", "BALTIIII  mein   2   debug",
     "brush 2   debug", " colour 2 dim dim dim ", &scene9::brushBack2, &scene9::brushBack22},
    {&GameManager::p5, &GameManager::p6, -3.35f, -3.5f, "colour3", "cement3", "BALTIIII  mein   3   debug",
     "brush 3   debug", " colour 3 dim dim dim ", &scene9::brushBack3, &scene9::brushBack33},
    {&GameManager::p7, &GameManager::p8, 3.65f, -3.5f, "colour4", "cement4", "BALTIIII  mein   4   debug",
     "brush 4   debug", " colour 4 dim dim dim ", &scene9::brushBack4, &scene9::brushBack44},
};

// Strictly within `r` of the centre on both axes: a point on a bound is outside.
bool Near(host::Vec3 p, host::Vec3 centre, float r) {
  return p.x > centre.x - r && p.x < centre.x + r && p.y > centre.y - r && p.y < centre.y + r;
}

void Hide(const char* name) { host::SetSpriteColor(name, 1, 1, 1, 0); }

scene9& Stage() { return host::RequireComponent<scene9>("scene9", "scene9"); }

}  // namespace

void paint_Drag1::OnPointerDown() {
  game::PointerDownOffset(*this);
  if (host::NameOf(object()) == "brush") {
    game::PickUp(*this, 300);
    GameManager* gm = GameManager::Instance();
    for (const Wall& w : kWalls) {
      if (gm->*w.dip) {
        Hide("Arrow10");
        // The bucket's local position: it stands at the scene root.
        const host::Vec3 b = host::GetLocalPosition("balti");
        downArrow(b.x, b.y + 0.5f);
      }
      if (gm->*w.paint) {
        Hide("Arrow10");
        downArrow(w.hintX, w.hintY);
      }
    }
  }
  ActionDownEvent.Raise();
}

void paint_Drag1::OnPointerDrag() {
  game::FollowPointer(*this);
  if (host::NameOf(object()) == "brush") {
    const host::Vec3 p = host::GetPosition(object());
    for (int w = 0; w < 4; ++w) {
      Dip(w, p);
      Paint(w, p);
    }
  }
  ActionMoveEvent.Raise();
}

void paint_Drag1::Dip(int w, host::Vec3 brush) {
  const Wall& wall = kWalls[w];
  GameManager* gm = GameManager::Instance();
  // The box is one unit wide round the bucket: with the bucket at x = 2 the brush counts from just
  // over 1.5 to just under 2.5.
  if (!(gm->*wall.dip) || !Near(brush, host::GetPosition("balti"), 0.5f)) return;
  host::Log(wall.dipLog);
  host::DestroyComponent(object(), "paint_Drag1");
  host::SetSortingOrder(object(), sortOrder);
  (Stage().*wall.dipped)();
  // Lowered after the callback, so scene9 cannot raise this same flag from within it.
  gm->*wall.dip = false;
  Hide("Arrow");
}

void paint_Drag1::Paint(int w, host::Vec3 brush) {
  const Wall& wall = kWalls[w];
  GameManager* gm = GameManager::Instance();
  if (!(gm->*wall.paint) || !Near(brush, host::GetPosition(wall.coat), 3)) return;
  host::Log(wall.paintLog);
  const float a = host::GetSpriteColor(wall.coat).a;
  if (a <= 1) {
    // Reached on each drag call near the coat, so the sound is started only when it is not already
    // running.
    if (!host::IsSoundPlaying("soapsound")) host::PlaySound("soapsound");
    host::Log(wall.stepLog);
    // A coat starting at alpha 0 takes about 250 calls to pass 1. The finish below needs the
    // sprite to report a value above 1, so a host that clamped alpha would keep the task open.
    host::SetSpriteColor(wall.coat, 1, 1, 1, host::GetSpriteColor(wall.coat).a + 0.004f);
    return;
  }
  Hide(wall.plaster);
  host::SetSortingOrder(object(), sortOrder);
  host::StopSound("soapsound");
  host::DestroyComponent(object(), "paint_Drag1");
  (Stage().*wall.painted)();
  gm->*wall.dip = false;
  gm->*wall.paint = false;
  Hide("Arrow");
  Hide("Arrow10");
}

void paint_Drag1::OnPointerUp() {
  host::ShowCursor();
  if (host::NameOf(object()) == "brush") {
    game::PutBack(*this);
    host::StopSound("soapsound");
    Hide("Arrow");
    GameManager* gm = GameManager::Instance();
    const bool GameManager::*flags[] = {&GameManager::p1, &GameManager::p2, &GameManager::p3, &GameManager::p4,
                                        &GameManager::p5, &GameManager::p6, &GameManager::p7, &GameManager::p8};
    for (int i = 0; i < 8; ++i)
      if (gm->*flags[i]) host::SetSpriteColor("Arrow10", 1, 1, 1, i < 7 ? 1.0f : 0.0f);
  }
  ActionUpEvent.Raise();
}
