#include "game/help/doable.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "game/shell/GameManager.h"
#include "game/stages/finishing/s8_Drag2.h"
#include "game/stages/structure/s3_Drag1.h"

namespace game::help {

namespace {

using host::Vec3;

// A drag component that still takes the pointer.
host::Behaviour* Live(const host::Target& o, std::string_view kind) {
  host::Behaviour* b = host::GetComponent(o, kind);
  return b && b->enabled() && !b->destroying() ? b : nullptr;
}

bool Shown(const host::Target& o) {
  if (!host::HasSprite(o)) return true;
  return host::GetSpriteColor(o).a > 0.05f;
}

Vec3 At(const std::string& name) { return host::GetPosition(name); }

// A hint arrow this near a doable points at it.
constexpr float kArrowReach = 2.5f;

// The drags DragOf knows, in the order it tries them: first the placement
// ones, which lead to the object named like the piece plus "a".
constexpr std::string_view kDragKinds[] = {"s4_Drag2",  "s6_Drag1",  "s7_Drag1",  "s10_Drag1", "s10_Drag2",
                                           "s11_Drag1", "s11_Drag2", "s11_Drag3", "s11_Drag4", "s3_Drag1",
                                           "s4_Drag1",  "s8_Drag1",  "s8_Drag2",  "paint_Drag1"};
constexpr int kPlacements = 9;
enum : int { kS3Drag1 = 9, kS4Drag1, kS8Drag1, kS8Drag2, kPaintDrag1, kKinds };
constexpr uint32_t kAllKinds = (1u << kKinds) - 1;

// PREFIX + "1" ... PREFIX + "20", after PREFIX itself when `bare`: made once,
// as the help asks every frame.
std::vector<std::string> Numbered(const char* prefix, bool bare) {
  std::vector<std::string> r;
  if (bare) r.push_back(prefix);
  for (int k = 1; k <= 20; ++k) r.push_back(prefix + std::to_string(k));
  return r;
}
const std::vector<std::string>& Patches() {
  static const std::vector<std::string> v = Numbered("Layer", false);
  return v;
}
const std::vector<std::string>& Arrows() {
  static const std::vector<std::string> v = Numbered("Arrow", true);
  return v;
}

// Calls f with the object (or null) of each name of `all` that may name one
// now: those the finds have seen, by handle when only one object has it;
// else all of them, by name.
template <class F>
void EachNamed(const std::vector<std::string>& all, const std::vector<Finds::Name>* seen, F&& f) {
  if (seen) {
    for (const Finds::Name& n : *seen) f(n.only.valid() ? host::Target(n.only).TryResolve() : host::TryFind(*n.name));
  } else {
    for (const std::string& n : all) f(host::TryFind(n));
  }
}

// A point of wall w's smoothing area: the mean of the patches that lie in it.
Vec3 WallPoint(int w, Finds* finds) {
  std::vector<Vec3> inWall;
  EachNamed(Patches(), finds ? &finds->patches : nullptr, [&](host::Object* o) {
    if (o)
      if (const Vec3 p = host::GetPosition(*o); s8_Drag2::InsideWall(w, p)) inWall.push_back(p);
  });
  if (inWall.empty()) return {};
  Vec3 sum{};
  for (const Vec3& p : inWall) sum = sum + p;
  const Vec3 mean = sum * (1.0f / static_cast<float>(inWall.size()));
  // The mean of a bent wall may fall outside it: then its first patch.
  return s8_Drag2::InsideWall(w, mean) ? mean : inWall.front();
}

// The drag on `o`, if it carries one, with its path; false otherwise. Only
// the kinds in `kinds` (bits by kDragKinds) are looked for: the others it has none of.
bool DragOf(host::ObjectId id, Doable& d, Finds* finds, uint32_t kinds) {
  const host::Target o(id);
  GameManager* gm = GameManager::Instance();
  auto live = [&](int k) { return (kinds >> k & 1u) && Live(o, kDragKinds[k]); };
  for (int k = 0; k < kPlacements; ++k) {
    if (!live(k)) continue;
    d.slot = d.name + "a";
    if (!host::TryFind(d.slot)) return false;
    d.place = d.slot;
    d.path = {At(d.slot)};
    return true;
  }
  if (live(kS3Drag1)) {
    // Inside the mixer's opening, where the arrow points.
    d.place = "mixer";
    d.path = {{-5.6f, 1.0f, 0}};
    d.inside = s3_Drag1::InDropArea;
    return s3_Drag1::InDropArea(d.path.back());
  }
  if (live(kS4Drag1)) {
    const std::string course = "Layer" + std::to_string(gm->count);
    d.place = host::TryFind(course + "_rest") ? course + "_rest" : course;
    if (!host::TryFind(d.place)) return false;
    d.path = {At(d.place)};
    return true;
  }
  if (live(kS8Drag1)) {
    d.place = "Layer" + std::to_string(gm->LayerNum);
    if (!host::TryFind(d.place) || !host::TryFind("bLayer")) return false;
    if (!gm->aarroo) d.path.push_back(At("bLayer"));
    d.path.push_back(At(d.place));
    return true;
  }
  if (live(kS8Drag2)) {
    const bool GameManager::*walls[] = {&GameManager::p1, &GameManager::p2, &GameManager::p3, &GameManager::p4};
    for (int w = 0; w < 4; ++w)
      if (gm->*walls[w]) {
        d.place = "wall " + std::to_string(w + 1);
        d.path = {WallPoint(w + 1, finds)};
        d.inside = [w](host::Vec3 p) { return s8_Drag2::InsideWall(w + 1, p); };
        return true;
      }
    return false;
  }
  if (live(kPaintDrag1)) {
    // Odd flags: dip in the bucket; even ones: paint that wall's coat.
    const bool GameManager::*flags[] = {&GameManager::p1, &GameManager::p2, &GameManager::p3, &GameManager::p4,
                                        &GameManager::p5, &GameManager::p6, &GameManager::p7, &GameManager::p8};
    for (int k = 0; k < 8; ++k) {
      if (!(gm->*flags[k])) continue;
      d.place = k % 2 == 0 ? std::string("balti") : "colour" + std::to_string(k / 2 + 1);
      if (!host::TryFind(d.place)) return false;
      d.path = {At(d.place)};
      return true;
    }
    return false;
  }
  return false;
}

// The drag kinds the object carries (enabled or not: that changes unseen),
// which only a behaviour attached can add to.
uint32_t KindsOf(host::ObjectId id) {
  const host::Target t(id);
  uint32_t kinds = 0;
  for (int k = 0; k < kKinds; ++k)
    if (host::GetComponent(t, kDragKinds[k])) kinds |= 1u << k;
  return kinds;
}

// Whether the object could ever be doable while no behaviour is attached to
// it: no help name, and a button or a drag DragOf knows.
bool MayBeDoable(host::ObjectId id, uint32_t kinds) {
  const host::Object& o = host::Target(id).Resolve();
  if (o.name.rfind("help", 0) == 0) return false;
  return o.button || kinds != 0;
}

bool Shell(const host::Target& o) {
  return host::GetComponent(o, "MuteButton") || host::GetComponent(o, "GrownUpsButton") ||
         host::NameOf(o) == "PrivacyPolicies";
}

}  // namespace

void Finds::Refresh() {
  const uint64_t v = host::ObjectsVersion();
  if (v == version) return;
  version = v;
  auto find = [](const std::vector<std::string>& all, std::vector<Name>& found) {
    found.clear();
    std::vector<std::string_view> names;
    for (const std::string& n : all)
      if (host::TryFind(n)) {
        found.push_back({&n, {}});
        names.push_back(n);
      }
    const std::vector<host::ObjectId> only = host::FindOnly(names);
    for (size_t i = 0; i < found.size(); ++i) found[i].only = only[i];
  };
  find(Arrows(), arrows);
  find(Patches(), patches);
}

std::vector<Doable> DoableNow(Finds* finds) {
  std::vector<Doable> drags, taps;
  std::vector<host::ObjectId> fresh;
  if (finds) {
    finds->Refresh();
    const uint64_t had = finds->pointable.version;
    host::PointableObjects(finds->pointable, finds->ids);
    if (finds->pointable.version != had) {
      // Found again: keep only what could be doable, with its drag kinds, and
      // walk the list once more.
      std::vector<host::ObjectId>& with = finds->pointable.withParts;
      finds->kinds.clear();
      size_t keep = 0;
      for (host::ObjectId id : with)
        if (const uint32_t kinds = KindsOf(id); MayBeDoable(id, kinds)) {
          with[keep++] = id;
          finds->kinds.push_back(kinds);
        }
      with.resize(keep);
      host::PointableObjects(finds->pointable, finds->ids);
    }
  } else {
    fresh = host::PointableObjects();
  }
  size_t at = 0;  // in withParts, of which ids is a part in the same order
  for (host::ObjectId id : finds ? finds->ids : fresh) {
    uint32_t kinds = kAllKinds;
    if (finds) {
      while (finds->pointable.withParts[at] != id) ++at;
      kinds = finds->kinds[at];
    }
    const host::Target o(id);
    Doable d;
    d.id = id;
    d.name = host::NameOf(o);
    if (d.name.rfind("help", 0) == 0) continue;
    if (!Shown(o)) continue;
    d.at = host::GetPosition(o);
    if (!host::InView(d.at)) continue;
    if (host::ButtonLive(o)) {
      taps.push_back(std::move(d));
      continue;
    }
    if (DragOf(id, d, finds, kinds)) {
      d.drag = true;
      drags.push_back(std::move(d));
    }
  }
  drags.insert(drags.end(), std::make_move_iterator(taps.begin()), std::make_move_iterator(taps.end()));
  return drags;
}

std::vector<Vec3> ShownArrows(Finds* finds) {
  if (finds) finds->Refresh();
  std::vector<Vec3> out;
  EachNamed(Arrows(), finds ? &finds->arrows : nullptr, [&](host::Object* found) {
    if (!found) return;
    const host::Target arrow(*found);
    if (!host::IsActive(arrow) || !host::HasSprite(arrow)) return;
    if (host::GetSpriteColor(arrow).a < 0.5f) return;
    const Vec3 a = host::GetPosition(arrow);
    if (host::InView(a)) out.push_back({a.x, a.y, 0});
  });
  return out;
}

bool ArrowNear(Vec3 p, Finds* finds) {
  for (Vec3 a : ShownArrows(finds))
    if (host::Length(Vec3{p.x - a.x, p.y - a.y, 0}) < kArrowReach) return true;
  return false;
}

const Doable* CurrentTarget(const std::vector<Doable>& all, Finds* finds) {
  // The stage's way on, once it shows.
  for (const Doable& d : all)
    if (d.name == "next") return &d;
  // What a shown hint arrow points at.
  const Doable* pointed = nullptr;
  float best = kArrowReach;
  for (Vec3 a : ShownArrows(finds))
    for (const Doable& d : all)
      if (float dist = host::Length(Vec3{d.at.x - a.x, d.at.y - a.y, 0}); dist < best) best = dist, pointed = &d;
  if (pointed) return pointed;
  for (const Doable& d : all)
    if (d.drag) return &d;
  for (const Doable& d : all)
    if (!Shell(d.id)) return &d;
  return nullptr;
}

}  // namespace game::help
