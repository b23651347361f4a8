#pragma once
// The published hooks of a drag component: a list of argument-free callbacks,
// raised in the order they were subscribed.
//
// A callback is a delegate, so that a subscriber can take itself off again
// with the same expression it used to subscribe:
//   drag.ActionUpEvent.Subscribe({meter, &Meter::Dropped});
//   drag.ActionUpEvent.Unsubscribe({meter, &Meter::Dropped});
// Two callbacks are equal when they name the same free function, or the same
// method bound to the same object. A callback made from any other callable is
// equal only to its own copies. Unsubscribe removes the last equal entry.
//
// A behaviour subscriber is held by its handle: once it is destroyed its
// callbacks fall silent instead of calling into freed memory.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/api.h"

namespace game {

class Callback {
 public:
  Callback(void (*fn)()) : t_(std::make_shared<Free>(fn)) {}
  template <class T>
  Callback(T& obj, void (T::*m)()) {
    if constexpr (std::is_base_of_v<host::Behaviour, T>) t_ = std::make_shared<ByHandle<T>>(obj.id(), m);
    else t_ = std::make_shared<Bound<T>>(&obj, m);
  }
  template <class T>
  Callback(T* obj, void (T::*m)()) : Callback(*obj, m) {}
  // Any other callable; equal to its copies only.
  template <class F>
  static Callback Of(F f) {
    return Callback(std::make_shared<Any>(std::function<void()>(std::move(f))));
  }

  void operator()() const { t_->Call(); }
  friend bool operator==(const Callback& a, const Callback& b) { return a.t_ == b.t_ || a.t_->Same(*b.t_); }

 private:
  struct Target {
    virtual ~Target() = default;
    virtual void Call() const = 0;
    virtual bool Same(const Target& o) const = 0;
  };
  struct Free final : Target {
    explicit Free(void (*f)()) : fn(f) {}
    void (*fn)();
    void Call() const override { fn(); }
    bool Same(const Target& o) const override {
      auto* f = dynamic_cast<const Free*>(&o);
      return f && f->fn == fn;
    }
  };
  // A behaviour, found again by its handle at each call; silent once gone.
  template <class T>
  struct ByHandle final : Target {
    ByHandle(host::BehaviourId b, void (T::*m)()) : id(b), method(m) {}
    host::BehaviourId id;
    void (T::*method)();
    void Call() const override {
      if (host::Behaviour* b = host::GetBehaviour(id)) (static_cast<T*>(b)->*method)();
    }
    bool Same(const Target& o) const override {
      auto* h = dynamic_cast<const ByHandle*>(&o);
      return h && h->id == id && h->method == method;
    }
  };
  // Any other object: it has no handle, so it must outlive the events it
  // subscribes to (plain helpers that own or outlive the drag, and tests).
  template <class T>
  struct Bound final : Target {
    Bound(T* o, void (T::*m)()) : obj(o), method(m) {}
    T* obj;
    void (T::*method)();
    void Call() const override { (obj->*method)(); }
    bool Same(const Target& o) const override {
      auto* b = dynamic_cast<const Bound*>(&o);
      return b && b->obj == obj && b->method == method;
    }
  };
  struct Any final : Target {
    explicit Any(std::function<void()> f) : fn(std::move(f)) {}
    std::function<void()> fn;
    void Call() const override { fn(); }
    bool Same(const Target&) const override { return false; }  // identity is checked first
  };
  explicit Callback(std::shared_ptr<const Target> t) : t_(std::move(t)) {}

  std::shared_ptr<const Target> t_;
};

class Event {
 public:
  void Subscribe(Callback cb) { list_.push_back(std::move(cb)); }
  // Removes the last entry equal to cb; nothing if there is none.
  void Unsubscribe(const Callback& cb) {
    for (auto it = list_.rbegin(); it != list_.rend(); ++it)
      if (*it == cb) {
        list_.erase(std::next(it).base());
        return;
      }
  }
  // Calls a snapshot of the list, so a callback may subscribe or unsubscribe
  // without upsetting this raise.
  void Raise() const {
    if (list_.empty()) return;
    const std::vector<Callback> now = list_;
    for (const Callback& cb : now) cb();
  }
  size_t size() const { return list_.size(); }

 private:
  std::vector<Callback> list_;
};

}  // namespace game
