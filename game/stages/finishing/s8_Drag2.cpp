/*
 * Smooths one wall at a time while the float is dragged. OnPointerDrag takes the first wall whose
 * GameManager flag is up and, if the float is inside its area, lets Smooth raise the plaster
 * coat's alpha and lower that of the rough patches; otherwise it stops the sound. When the coat is
 * past full, Smooth removes the component, calls the wall's scene8 method and lowers the flag.
 */
#include "game/stages/finishing/s8_Drag2.h"

#include <string>

#include "game/shell/GameManager.h"
#include "game/stages/finishing/scene8.h"

static host::Register<s8_Drag2> reg("s8_Drag2");

namespace {

struct WallArea {
  bool GameManager::*flag;
  float hintX, hintY;
  // Exclusive bounds on the float's world position. The upper y bound is kept
  // in double: 2.4, 4.05 and -1.08 are compared that way (a float -1.08 is
  // inside wall 4), -0.75 is exact either way.
  float xMin, xMax, yMin;
  double yMax;
  const char* coat;
  int firstPatch, lastPatch;
  const char* entryLog;
  const char* stepLog;
  void (scene8::*done)();
};

const WallArea kWalls[] = {
    {&GameManager::p1, -2.9f, 1.37f, -7.5f, 0.05f, -1.75f, 2.4, "cement1", 1, 4, "Planner   1   debug",
     " Cement 1 dim dim dim ", &scene8::PlannerOut1},
    {&GameManager::p2, 3.25f, 1.92f, 0.65f, 7.4f, -1.55f, 4.05, "cement2", 5, 8, "Planner   2   debug",
     " Cement 2 dim dim dim ", &scene8::PlannerOut2},
    {&GameManager::p3, -3.35f, -3.5f, -6.85f, 0.81f, -6.15f, -0.75, "cement3", 9, 14, "Planner   3   debug",
     " Cement 3 dim dim dim ", &scene8::PlannerOut3},
    {&GameManager::p4, 3.65f, -3.5f, 0.75f, 6.7f, -6.25f, -1.08, "cement4", 15, 20, "Planner   4   debug",
     " Cement 4 dim dim dim ", &scene8::PlannerOut4},
};

bool Inside(const WallArea& a, host::Vec3 p) {
  return p.x > a.xMin && p.x < a.xMax && p.y > a.yMin && static_cast<double>(p.y) < a.yMax;
}

}  // namespace

// Walls are numbered from 1 here and from 0 in the table, so 1 reads kWalls[0]. There is no range
// check: w has to be 1 to 4.
bool s8_Drag2::InsideWall(int w, host::Vec3 p) { return Inside(kWalls[w - 1], p); }

void s8_Drag2::OnPointerDown() {
  game::PointerDownOffset(*this);
  if (host::NameOf(object()) == "planner") {
    game::PickUp(*this, 300);
    host::SetSpriteColor("Arrow2", 1, 1, 1, 0);
    GameManager* gm = GameManager::Instance();
    for (const WallArea& a : kWalls)
      if (gm->*a.flag) downArrow(a.hintX, a.hintY);
  }
  ActionDownEvent.Raise();
}

void s8_Drag2::OnPointerDrag() {
  game::FollowPointer(*this);
  int open = -1;
  if (host::NameOf(object()) == "planner") {
    GameManager* gm = GameManager::Instance();
    // The search ends at the first raised flag, so with p1 and p3 both up only the first wall is
    // smoothed.
    for (int w = 0; w < 4 && open < 0; ++w)
      if (gm->*kWalls[w].flag) open = w;
  }
  if (open >= 0 && Inside(kWalls[open], host::GetPosition(object()))) {
    Smooth(open);
  } else {
    host::StopSound("soapsound");
    host::Log(" Stopping Sound Soap wali 1");
  }
  ActionMoveEvent.Raise();
}

void s8_Drag2::Smooth(int w) {
  const WallArea& a = kWalls[w];
  host::Log(a.entryLog);
  const float alpha = host::GetSpriteColor(a.coat).a;
  if (alpha <= 1) {
    if (!host::IsSoundPlaying("soapsound")) host::PlaySound("soapsound");
    host::Log(a.stepLog);
    // From alpha 0 the coat passes 1 after about 200 calls. The patches lose 0.006 a call, so one
    // that began at 1 reaches 0 after about 167 and is gone before the wall is finished.
    host::SetSpriteColor(a.coat, 1, 1, 1, alpha + 0.005f);
    for (int i = a.firstPatch; i <= a.lastPatch; ++i) {
      const std::string patch = "Layer" + std::to_string(i);
      host::SetSpriteColor(patch, 1, 1, 1, host::GetSpriteColor(patch).a - 0.006f);
    }
    return;
  }
  host::StopSound("soapsound");
  host::DestroyComponent(object(), "s8_Drag2");
  host::SetSortingOrder(object(), sortOrder);
  (host::RequireComponent<scene8>("scene8", "scene8").*a.done)();
  // Comes after the callback, so a scene8 method cannot leave this same flag up.
  GameManager::Instance()->*a.flag = false;
  host::SetSpriteColor("Arrow", 1, 1, 1, 0);
  host::SetSpriteColor("Arrow2", 1, 1, 1, 0);
}

void s8_Drag2::OnPointerUp() {
  host::ShowCursor();
  if (host::NameOf(object()) == "planner") {
    game::PutBack(*this);
    host::StopSound("soapsound");
    host::SetSpriteColor("Arrow", 1, 1, 1, 0);
    host::SetSpriteColor("Arrow2", 1, 1, 1, 1);
  }
  ActionUpEvent.Raise();
}
