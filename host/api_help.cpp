// The operations a help layer needs: what can be touched now, keys, and a
// pointer it can watch and drive.
#include "host/api.h"

#include "host/core/quote.h"
#include "host/host.h"

namespace host {

std::vector<ObjectId> PointableObjects() {
  std::vector<ObjectId> out;
  Host::Current().world().Each([&](Object& o) {
    // Objects marked for destruction stay in the world until the frame ends, so they are skipped
    // by hand.
    if (!o.activeInHierarchy() || o.destroying()) return;
    if ((o.collider && o.collider->enabled) || (o.button && o.button->interactable)) out.push_back(o.id());
  });
  return out;
}

uint64_t ObjectsVersion() {
  const World& w = Host::Current().world();
  // Comparing totals works only while none of these counters falls: a drop in one could hide a
  // rise in another.
  return w.LastOrder() + w.Removals() + w.PartVersion() + w.Changes();
}

void PointableObjects(PointableCache& cache, std::vector<ObjectId>& out) {
  World& w = Host::Current().world();
  // A new cache starts at the largest uint64_t, which makes the first call walk the world.
  if (const uint64_t v = ObjectsVersion(); v != cache.version) {
    cache.version = v;
    cache.withParts.clear();
    w.Each([&](Object& o) {
      // Disabled and inactive objects are kept too, because those flags can change without the
      // version moving; they are tested afresh below on each call.
      if (o.collider || o.button) cache.withParts.push_back(o.id());
    });
  }
  out.clear();
  for (ObjectId id : cache.withParts) {
    const Object* o = w.Get(id);
    // The lookup may find nothing for a stored id, so null is checked first.
    if (!o || !o->activeInHierarchy() || o->destroying()) continue;
    if ((o->collider && o->collider->enabled) || (o->button && o->button->interactable)) out.push_back(id);
  }
}

std::vector<ObjectId> FindOnly(const std::vector<std::string_view>& names) {
  std::vector<ObjectId> out(names.size());
  std::vector<int> seen(names.size());
  // Results line up with names by index. The first match stores its id and later ones only raise
  // the count: for names a and b with objects a, b, b, the counts are 1 and 2, so b is cleared
  // below.
  Host::Current().world().Each([&](Object& o) {
    for (size_t i = 0; i < names.size(); ++i)
      if (o.name == names[i] && seen[i]++ == 0) out[i] = o.id();
  });
  for (size_t i = 0; i < names.size(); ++i)
    if (seen[i] != 1) out[i] = {};
  return out;
}

bool InView(Vec3 world) { return Host::Current().InView(world); }

Vec2 HitSize(const Target& obj) {
  Object& o = obj.Resolve();
  Vec2 size{};
  if (o.collider) size = {o.collider->size.x, o.collider->size.y};
  else if (o.button) size = o.button->size;
  const Mat4 m = Host::Current().world().WorldMatrix(o);
  // Measuring the transformed axes brings in the scale of the object and its parents: 2 by 1 under
  // a scale of 3 gives 6 by 3, however it is turned.
  return {Length(m.Dir({size.x, 0, 0})), Length(m.Dir({0, size.y, 0}))};
}

bool ButtonLive(const Target& obj) {
  const Object& o = obj.Resolve();
  // Stricter than PointableObjects, which also lists a button with no method to call.
  return o.button && o.button->interactable && !o.button->method.empty() && o.activeInHierarchy();
}

void SetSoundClip(const Target& obj, const std::string& clip) {
  Object& o = obj.Resolve();
  if (!o.audio) throw HostError(Quote(o.name) + " has no audio source");
  o.audio->clip = clip;
}

const std::vector<std::string>& KeysPressed() { return Host::Current().keysNow(); }

PointerActivity GetPointerActivity() {
  const Pointer& p = Host::Current().pointer();
  const Pointer::Activity& a = p.activity();
  return {a.presses, a.releases, {a.pressAt.x, a.pressAt.y, 0}, {a.releaseAt.x, a.releaseAt.y, 0}, a.pressOn, p.held()};
}

void KeepSetting(const std::string& key, const std::string& value) { Host::Current().KeepSetting(key, value); }

void SetSoundVolume(const Target& obj, float volume) {
  Object& o = obj.Resolve();
  if (!o.audio) throw HostError(Quote(o.name) + " has no audio source");
  // An unchanged volume must return early, or setting it repeatedly would keep restarting a
  // playing sound.
  if (o.audio->volume == volume) return;
  o.audio->volume = volume;
  Host& h = Host::Current();
  if (h.IsSoundPlaying(o)) h.PlaySound(o);
}

// Only x and y are used, so a WorldToScreen result can be passed as it is.
void InjectPress(Vec3 s) { Host::Current().pointer().Press({s.x, s.y}); }
void InjectMove(Vec3 s) { Host::Current().pointer().MoveTo({s.x, s.y}); }
void InjectRelease() { Host::Current().pointer().Release(); }

}  // namespace host
