#include "host/core/world.h"

#include "host/core/quote.h"

#include <algorithm>

#include "host/core/boundary.h"

namespace host {

namespace {
// One never awake was never live and hears nothing.
void CallDisable(Behaviour& b) {
  if (b.awoken()) Guard([&] { return "OnDisable of " + b.kind().name; }, [&] { b.OnDisable(); });
}
// An enabled behaviour whose object is going out of play.
void SendDisable(Behaviour& b) {
  if (b.enabled()) CallDisable(b);
}
}  // namespace

// Behaviour -------------------------------------------------------------------

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Only a live behaviour hears it: one not yet awake (a scene file's
  // "enabled": false) or on an inactive object was never on.
  if (!on && owner_ && owner_->activeInHierarchy()) CallDisable(*this);
}

void Behaviour::Call(std::string_view method) {
  auto it = kind_->methods.find(method);
  if (it == kind_->methods.end())
    throw HostError("unknown method \"" + std::string(method) + "\" on " + kind_->name);
  it->second(*this);
}

void Behaviour::Call(std::string_view method, int arg) {
  auto it = kind_->intMethods.find(method);
  if (it == kind_->intMethods.end())
    throw HostError("unknown method \"" + std::string(method) + "(int)\" on " + kind_->name);
  it->second(*this, arg);
}

// Object ----------------------------------------------------------------------

Behaviour* Object::FindBehaviour(std::string_view kind) const {
  for (auto& b : behaviours_)
    if (!b->destroying() && b->kind().name == kind) return b.get();
  return nullptr;
}

// World -----------------------------------------------------------------------

World::World() = default;
World::~World() { Clear(); }

ObjectId World::Create(std::string name, ObjectId parent) {
  uint32_t idx;
  if (!free_.empty()) {
    idx = free_.back();
    free_.pop_back();
  } else {
    idx = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[idx];
  s.obj = std::make_unique<Object>(&versions_);
  ObjectId id;
  id.index = idx;
  id.gen = s.gen;
  s.obj->id_ = id;
  s.obj->name = std::move(name);
  s.obj->order_ = nextOrder_++;
  order_.push_back(id);
  names_[s.obj->name].push_back(id);
  ++live_;
  if (Object* p = Get(parent)) {
    s.obj->parent_ = parent;
    s.obj->inHierarchy_ = p->inHierarchy_;
    p->children_.push_back(id);
  }
  return id;
}

void World::FindParts(std::vector<ObjectId>& colliders, std::vector<ObjectId>& animators,
                      std::vector<ObjectId>& emitters) const {
  colliders.clear();
  animators.clear();
  emitters.clear();
  // No handler runs here: the lists cannot change under the walk, so they are
  // read once rather than after every push.
  const Slot* slots = slots_.data();
  const size_t count = slots_.size();
  for (const ObjectId* it = order_.data(), *end = it + order_.size(); it != end; ++it) {
    const ObjectId id = *it;
    if (id.index >= count || slots[id.index].gen != id.gen) continue;
    const Object* o = slots[id.index].obj.get();
    if (!o) continue;
    if (o->collider) colliders.push_back(id);
    if (o->animator) animators.push_back(id);
    if (o->particles) emitters.push_back(id);
  }
}

Object& World::Require(ObjectId id, std::string_view what) const {
  if (Object* o = Get(id)) return *o;
  throw HostError("missing object " + std::string(what));
}

Object* World::Find(std::string_view name) const {
  auto it = names_.find(name);
  if (it == names_.end()) return nullptr;
  Object* inactive = nullptr;
  for (ObjectId id : it->second) {
    Object* o = Get(id);
    if (!o) continue;
    if (o->activeInHierarchy()) return o;
    if (!inactive) inactive = o;
  }
  return inactive;
}

Object* World::FindChild(const Object& from, std::string_view path) const {
  const Object* cur = &from;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (ObjectId c : cur->children_)
      if (Object* co = Get(c); co && co->name == part) {
        next = co;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(cur);
}

Object* World::FindPath(std::string_view path) const {
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) return Find(path);
  auto it = names_.find(path.substr(0, slash));
  if (it == names_.end()) return nullptr;
  for (ObjectId id : it->second)
    if (Object* o = Get(id))
      if (Object* found = FindChild(*o, path.substr(slash + 1))) return found;
  return nullptr;
}

std::vector<ObjectId> World::Ordered() const {
  std::vector<ObjectId> r;
  r.reserve(live_);
  for (ObjectId id : order_)
    if (Get(id)) r.push_back(id);
  return r;
}

// Only the part of the subtree whose activity changed is visited: below an
// object that keeps its value, nothing changes.
void World::RefreshActive(Object& o) {
  const Object* p = Get(o.parent_);
  const bool on = o.active_ && (!p || p->inHierarchy_);
  if (on == o.inHierarchy_) return;
  o.inHierarchy_ = on;
  for (ObjectId c : o.children_)
    if (Object* co = Get(c)) RefreshActive(*co);
}

// By index over the counts at the start: an OnDisable may attach behaviours or
// make children, which grows the lists under the walk (they were never live).
void World::NotifyDisable(Object& o) {
  const size_t nb = o.behaviours_.size();
  for (size_t i = 0; i < nb && i < o.behaviours_.size(); ++i) {
    SendDisable(*o.behaviours_[i]);
  }
  const size_t nc = o.children_.size();
  for (size_t i = 0; i < nc && i < o.children_.size(); ++i)
    if (Object* co = Get(o.children_[i]); co && co->active_) NotifyDisable(*co);
}

void World::SetActive(Object& o, bool on) {
  if (o.active_ == on) return;
  // Only the behaviours that were live see the disable. The flag is off before
  // they hear it, so an OnDisable that switches the object off again is a no-op.
  const bool wasLive = !on && o.activeInHierarchy();
  o.active_ = on;
  RefreshActive(o);
  if (wasLive) NotifyDisable(o);
}

void World::SetPersistent(Object& o, bool on) {
  // Only a root can survive loads; a child is lifted to the root first.
  if (on && Get(o.parent_)) SetParent(o, nullptr, true);
  o.persistent_ = on;
}

void World::Detach(Object& child) {
  if (Object* p = Get(child.parent_)) {
    auto& v = p->children_;
    v.erase(std::remove(v.begin(), v.end(), child.id_), v.end());
  }
  child.parent_ = {};
}

void World::SetParent(Object& child, Object* parent, bool keepWorld) {
  for (Object* a = parent; a; a = Get(a->parent_))
    if (a == &child) throw HostError("SetParent would make " + Quote(child.name) + " its own ancestor");
  ++changes_;
  ++versions_.transforms;
  Vec3 wp = WorldPosition(child);
  Vec3 we = WorldEuler(child);
  Vec3 ws = LossyScale(child);
  Detach(child);
  if (parent) {
    child.parent_ = parent->id_;
    parent->children_.push_back(child.id_);
  }
  RefreshActive(child);
  if (keepWorld) {
    SetWorldEuler(child, we);
    Vec3 ps = parent ? LossyScale(*parent) : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    child.SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    SetWorldPosition(child, wp);
  }
}

Behaviour& World::Attach(Object& o, const KindInfo& kind, bool awake) {
  auto b = kind.make();
  b->kind_ = &kind;
  b->owner_ = &o;
  b->object_ = o.id_;
  uint32_t idx;
  if (!bfree_.empty()) {
    idx = bfree_.back();
    bfree_.pop_back();
  } else {
    idx = static_cast<uint32_t>(bslots_.size());
    bslots_.push_back({});
  }
  bslots_[idx].b = b.get();
  b->id_.index = idx;
  b->id_.gen = bslots_[idx].gen;
  Behaviour& ref = *b;
  if (kind.updates) {
    // After those of objects up to this one: usually at the end.
    auto at = std::upper_bound(updating_.begin(), updating_.end(), o.order_,
                               [](uint64_t order, const Updating& e) { return order < e.order; });
    updating_.insert(at, {o.order_, ref.id_});
  }
  Enlist(waiting_, o);
  o.behaviours_.push_back(std::move(b));
  ++changes_;
  if (awake) Awake(ref);
  return ref;
}

// Usually the newest object goes at the end; one scripted late goes to its
// place in scene order, and one listed already stays as it is.
void World::Enlist(std::vector<Scripted>& list, const Object& o) {
  auto at = std::upper_bound(list.begin(), list.end(), o.order_,
                             [](uint64_t order, const Scripted& e) { return order < e.order; });
  if (at == list.begin() || (at - 1)->id != o.id_) list.insert(at, {o.order_, o.id_});
}

void World::Awake(Behaviour& b) {
  if (b.awoken_) return;
  b.awoken_ = true;
  Guard([&] { return "Awake of " + b.kind_->name; }, [&] { b.Awake(); });
}

void World::MarkTree(Object& o) {
  o.destroying_ = true;
  for (auto& b : o.behaviours_) b->destroying_ = true;
  for (ObjectId c : o.children_)
    if (Object* co = Get(c)) MarkTree(*co);
}

void World::Destroy(Object& o) {
  MarkTree(o);
  pendingSweep_ = true;
}

void World::Destroy(Behaviour& b) {
  b.destroying_ = true;
  pendingSweep_ = true;
}

void World::Remove(Object& o) {
  // Children first, so that handles to them go stale too.
  auto kids = o.children_;
  for (ObjectId c : kids)
    if (Object* co = Get(c)) Remove(*co);
  if (o.activeInHierarchy()) {
    // By index: an OnDisable may attach behaviours to the object going away.
    const size_t n = o.behaviours_.size();
    for (size_t i = 0; i < n && i < o.behaviours_.size(); ++i) SendDisable(*o.behaviours_[i]);
  }
  for (auto& b : o.behaviours_) ReleaseSlot(*b);
  Detach(o);
  if (auto it = names_.find(o.name); it != names_.end()) std::erase(it->second, o.id_);
  Slot& s = slots_[o.id_.index];
  uint32_t idx = o.id_.index;
  s.obj.reset();
  ++s.gen;
  free_.push_back(idx);
  --live_;
  ++removals_;
}

void World::ReleaseSlot(Behaviour& b) {
  BSlot& bs = bslots_[b.id_.index];
  bs.b = nullptr;
  ++bs.gen;  // handles to it go stale
  bfree_.push_back(b.id_.index);
}

void World::Sweep() {
  if (!pendingSweep_) return;
  pendingSweep_ = false;
  // Behaviours marked on objects that stay.
  for (size_t i = 0; i < slots_.size(); ++i) {
    Object* o = slots_[i].obj.get();
    if (!o || o->destroying_) continue;
    auto& v = o->behaviours_;
    for (size_t j = 0; j < v.size();) {
      if (v[j]->destroying_) {
        Behaviour& b = *v[j];
        if (o->activeInHierarchy()) SendDisable(b);
        ReleaseSlot(b);
        v.erase(v.begin() + static_cast<long>(j));
      } else {
        ++j;
      }
    }
  }
  // Marked objects: remove the topmost marked ones (their children go with them).
  for (size_t i = 0; i < slots_.size(); ++i) {
    Object* o = slots_[i].obj.get();
    if (!o || !o->destroying_) continue;
    Object* p = Get(o->parent_);
    if (p && p->destroying_) continue;
    Remove(*o);
  }
  order_.erase(std::remove_if(order_.begin(), order_.end(), [&](ObjectId id) { return !Get(id); }),
               order_.end());
  std::erase_if(updating_, [&](const Updating& e) { return !Get(e.id); });
}

void World::UnloadScene() {
  for (ObjectId id : order_)
    if (Object* o = Get(id); o && !o->persistent_ && !Get(o->parent_)) MarkTree(*o);
  pendingSweep_ = true;
  Sweep();
  std::erase_if(names_, [](const auto& entry) { return entry.second.empty(); });
}

void World::Clear() {
  for (ObjectId id : order_)
    if (Object* o = Get(id); o && !Get(o->parent_)) MarkTree(*o);
  pendingSweep_ = true;
  Sweep();
  names_.clear();
}

// Transforms -------------------------------------------------------------------

Mat4 World::LocalMatrix(const Object& o) const {
  return Mat4::TRS(o.localPosition(), o.localEuler(), o.localScale());
}

Mat4 World::WorldMatrix(const Object& o) const {
  Mat4 m = LocalMatrix(o);
  for (Object* p = Get(o.parent_); p; p = Get(p->parent_)) m = LocalMatrix(*p) * m;
  return m;
}

Vec3 World::WorldPosition(const Object& o) const {
  Object* p = Get(o.parent_);
  if (!p) return o.localPosition();
  return WorldMatrix(*p).Point(o.localPosition());
}

void World::SetWorldPosition(Object& o, Vec3 w) {
  Object* p = Get(o.parent_);
  o.SetLocalPosition(p ? WorldMatrix(*p).Inverse().Point(w) : w);
}

Vec3 World::WorldEuler(const Object& o) const {
  Vec3 e = o.localEuler();
  for (Object* p = Get(o.parent_); p; p = Get(p->parent_)) e = e + p->localEuler();
  return e;
}

void World::SetWorldEuler(Object& o, Vec3 e) {
  Vec3 pe{};
  if (Object* p = Get(o.parent_)) pe = WorldEuler(*p);
  o.SetLocalEuler(e - pe);
}

Vec3 World::LossyScale(const Object& o) const {
  Vec3 s = o.localScale();
  for (Object* p = Get(o.parent_); p; p = Get(p->parent_))
    s = {s.x * p->localScale().x, s.y * p->localScale().y, s.z * p->localScale().z};
  return s;
}

}  // namespace host
