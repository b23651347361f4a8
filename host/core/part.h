#pragma once
// An optional part of an object, kept on the heap so that an object stays
// small (the transform and handles share a cache line; most objects carry one
// or two parts). Reads like std::optional. InlinePart is the same for a small
// part that a frame reads of many objects: kept inside the object, so reading
// it costs no further trip to memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace host {

// Counts every part that comes or goes, on any object: the host keeps lists
// of the objects with some parts and looks again only when this moves (or
// objects are made).
inline uint64_t g_partChanges = 0;

template <class T>
class Part {
 public:
  Part() = default;
  Part(const Part& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) { ++g_partChanges; }
  Part(Part&& o) noexcept : p_(std::move(o.p_)) { ++g_partChanges; }
  Part& operator=(const Part& o) {
    p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    ++g_partChanges;
    return *this;
  }
  Part& operator=(Part&& o) noexcept {
    p_ = std::move(o.p_);
    ++g_partChanges;
    return *this;
  }
  Part& operator=(const T& v) {
    p_ = std::make_unique<T>(v);
    ++g_partChanges;
    return *this;
  }
  Part& operator=(T&& v) {
    p_ = std::make_unique<T>(std::move(v));
    ++g_partChanges;
    return *this;
  }
  template <class... A>
  T& emplace(A&&... a) {
    p_ = std::make_unique<T>(std::forward<A>(a)...);
    ++g_partChanges;
    return *p_;
  }
  void reset() {
    p_.reset();
    ++g_partChanges;
  }
  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }

 private:
  std::unique_ptr<T> p_;
};

template <class T>
class InlinePart {
 public:
  InlinePart() = default;
  InlinePart(const InlinePart& o) : v_(o.v_) { ++g_partChanges; }
  // A part moved from is left empty, as with Part.
  InlinePart(InlinePart&& o) noexcept : v_(std::move(o.v_)) {
    o.v_.reset();
    ++g_partChanges;
  }
  InlinePart& operator=(const InlinePart& o) {
    v_ = o.v_;
    ++g_partChanges;
    return *this;
  }
  InlinePart& operator=(InlinePart&& o) noexcept {
    if (this != &o) {
      v_ = std::move(o.v_);
      o.v_.reset();
    }
    ++g_partChanges;
    return *this;
  }
  InlinePart& operator=(const T& v) {
    v_ = v;
    ++g_partChanges;
    return *this;
  }
  InlinePart& operator=(T&& v) {
    v_ = std::move(v);
    ++g_partChanges;
    return *this;
  }
  template <class... A>
  T& emplace(A&&... a) {
    ++g_partChanges;
    return v_.emplace(std::forward<A>(a)...);
  }
  void reset() {
    v_.reset();
    ++g_partChanges;
  }
  bool has_value() const { return v_.has_value(); }
  explicit operator bool() const { return v_.has_value(); }
  T* operator->() { return &*v_; }
  const T* operator->() const { return &*v_; }
  T& operator*() { return *v_; }
  const T& operator*() const { return *v_; }

 private:
  std::optional<T> v_;
};

}  // namespace host
