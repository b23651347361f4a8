#include "host/input/pointer.h"

#include "host/core/quote.h"

#include <cmath>

#include "host/core/boundary.h"
#include "host/core/world.h"
#include "host/physics/triggers.h"

namespace host {

void Pointer::Press(Vec2 s) { queue_.push_back({Ev::Down, s}); }
void Pointer::MoveTo(Vec2 s) { queue_.push_back({Ev::Move, s}); }
// Process does not read this position: a move queued earlier in the same frame has not reached
// pos_ yet.
void Pointer::Release() { queue_.push_back({Ev::Up, pos_}); }
// Kept as a flag outside the queue, so several presses before one Process count as one.
void Pointer::Back() { backPending_ = true; }

// With held_ cleared, the release of a finger still down is ignored. The last position is kept.
void Pointer::Reset() {
  queue_.clear();
  held_ = false;
  captured_ = {};
  backPending_ = backReleased_ = false;
}

namespace {

bool PointInBox(const Box& b, Vec3 p) {
  // Inside the box's outline in the view plane.
  Vec3 d = p - b.c;
  // Only the first two axes count. Each is a half extent, so a projection of 1 is the edge: for
  // the axis (2, 0), an offset of 3 gives 6 / 4 = 1.5, outside, and an offset of 1 gives 0.5,
  // inside.
  for (int i = 0; i < 2; ++i) {
    Vec3 a = b.axis[i];
    float len2 = a.x * a.x + a.y * a.y;
    // A box scaled to nothing or seen edge-on has no outline to hit, and dividing by its length
    // would fail.
    if (len2 < 1e-12f) return false;
    float proj = (d.x * a.x + d.y * a.y) / len2;
    if (std::fabs(proj) > 1.0f) return false;
  }
  return true;
}

// Whether the view-plane outline of a root object (its collider's or button's,
// `half` about `offset`) is surely nowhere near p. A turn keeps lengths, so
// every point of it is within the scaled half sides and offset of the object's
// position; the slack covers the rounding of the matrix the full test builds.
bool FarFrom(const Object& o, Vec3 offset, Vec2 half, Vec3 p) {
  const Vec3 s = o.localScale();
  const float reach = std::fabs(s.x * half.x) + std::fabs(s.y * half.y) + std::fabs(s.x * offset.x) +
                      std::fabs(s.y * offset.y) + std::fabs(s.z * offset.z);
  const float limit = reach * 1.001f + 1e-4f;
  return std::fabs(p.x - o.localPosition().x) > limit || std::fabs(p.y - o.localPosition().y) > limit;
}

// Pointer events reach enabled behaviours of an active object whose collider is on.
bool Receives(const Object& o) {
  return o.activeInHierarchy() && !o.destroying() && o.collider && o.collider->enabled;
}

template <class F>
void SendToBehaviours(World& w, ObjectId id, const char* what, F f) {
  Object* o = w.Get(id);
  if (!o || !Receives(*o)) return;
  // The count is fixed up front, so behaviours added by a handler miss this event; the loop also
  // checks the current size in case the list shrinks.
  const size_t n = o->behaviours().size();
  for (size_t i = 0; i < n && i < o->behaviours().size(); ++i) {
    Behaviour* b = o->behaviours()[i].get();
    // Tested before each call, since the previous handler may have switched off the object, its
    // collider or this behaviour.
    if (!Receives(*o) || !b->enabled() || b->destroying()) continue;
    Guard([&] { return std::string(what) + " of " + b->kind().name + " on " + Quote(o->name); }, [&] { f(*b); });
  }
}

void FireButton(World& w, Object& o) {
  const Button& btn = *o.button;
  if (!btn.interactable || btn.method.empty()) return;
  Object* target = btn.target.empty() ? &o : w.Get(btn.targetId);
  Guard([&] { return "button " + Quote(o.name) + " -> " + btn.method; }, [&] {
    if (!target) throw HostError("missing object " + Quote(btn.target));
    if (Behaviour* b = target->FindPublisher(btn.method, btn.arg.has_value()))
      return btn.arg ? b->Call(btn.method, *btn.arg) : b->Call(btn.method);
    throw HostError("no behaviour on " + Quote(target->name) + " publishes " + btn.method);
  });
}

}  // namespace

template <class F>
void Pointer::EachPointable(const World& w, F&& f) {
  // Only an object with a collider or a button can be hit: those of the
  // world, found again in the same walk when a part has come or gone
  // anywhere in it. Objects made since are visited whatever they carry.
  if (pointableParts_ == w.PartVersion()) {
    for (size_t i = 0, n = pointable_.size(); i < n; ++i)
      if (Object* o = w.Get(pointable_[i])) f(*o);
    w.EachSince(pointableMark_, [&](Object& o) {
      if (!o.collider && !o.button) return;
      pointable_.push_back(o.id());
      f(o);
    });
    pointableMark_ = w.LastOrder();
    return;
  }
  pointable_.clear();
  w.Each([&](Object& o) {
    if (!o.collider && !o.button) return;
    pointable_.push_back(o.id());
    f(o);
  });
  pointableParts_ = w.PartVersion();
  pointableMark_ = w.LastOrder();
}

Object* Pointer::HitTest(World& w, const ScreenView& view, Vec2 screen) {
  Vec3 p = view.ToWorld({screen.x, screen.y, 0});
  Object* best = nullptr;
  float bestZ = 0;
  int bestOrder = 0;
  EachPointable(w, [&](Object& obj) {
    Object* o = &obj;
    if (!o->activeInHierarchy() || o->destroying()) return;
    // The outline in the view plane: a collider's, or a button's hit area. The
    // depth axis is not needed to tell what lies under the pointer.
    Vec3 offset{};
    Vec2 half;
    if (o->collider) {
      if (!o->collider->enabled) return;
      offset = o->collider->offset;
      half = {o->collider->size.x * 0.5f, o->collider->size.y * 0.5f};
    } else if (o->button && o->button->interactable) {
      half = {o->button->size.x * 0.5f, o->button->size.y * 0.5f};
    } else {
      return;
    }
    // A root's outline lies within its reach of its position however it is
    // turned: most are told to be elsewhere from that, without their matrix.
    if (!w.Get(o->parent()) && FarFrom(*o, offset, half, p)) return;
    const Mat4 m = w.WorldMatrix(*o);
    Box box;
    box.c = m.Point(offset);
    box.axis[0] = m.Dir({half.x, 0, 0});
    box.axis[1] = m.Dir({0, half.y, 0});
    if (!PointInBox(box, p)) return;
    float z = box.c.z;
    int order = o->sprite ? o->sprite->sortingOrder : 0;
    if (!best || z < bestZ - 1e-6f || (std::fabs(z - bestZ) <= 1e-6f && order >= bestOrder)) {
      best = o;
      bestZ = z;
      bestOrder = order;
    }
  });
  return best;
}

void Pointer::Process(World& w, const std::function<ScreenView()>& view) {
  backReleased_ = backPending_;
  backPending_ = false;
  bool downNow = false;
  // Events a callback queues wait for the next frame.
  taken_.clear();
  taken_.swap(queue_);
  for (const Ev& e : taken_) {
    switch (e.kind) {
      case Ev::Down: {
        if (held_) break;  // a second press while held is a second finger: ignored, where it is too
        pos_ = e.pos;
        held_ = true;
        downNow = true;
        captured_ = {};
        Object* o = HitTest(w, view(), pos_);
        activity_ = {activity_.presses + 1, activity_.releases, pos_, activity_.releaseAt, o ? o->id() : ObjectId{}};
        if (o) {
          captured_ = o->id();
          if (o->button) FireButton(w, *o);
          SendToBehaviours(w, captured_, "pointer down", [](Behaviour& b) { b.OnPointerDown(); });
        }
        break;
      }
      case Ev::Move:
        pos_ = e.pos;
        break;
      case Ev::Up:  // lifts where the last move left it
        if (!held_) break;
        held_ = false;
        ++activity_.releases;
        activity_.releaseAt = pos_;
        SendToBehaviours(w, captured_, "pointer up", [](Behaviour& b) { b.OnPointerUp(); });
        captured_ = {};
        break;
    }
  }
  if (held_ && !downNow && captured_.valid())
    SendToBehaviours(w, captured_, "pointer drag", [](Behaviour& b) { b.OnPointerDrag(); });
}

}  // namespace host
