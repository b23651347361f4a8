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

// Each part counts its comings and goings on its world's counter (null for
// none): the host and the pointer keep lists of the objects with some parts
// and look again only when the counter moves (or objects are made).
template <class T>
class Part {
 public:
  explicit Part(uint64_t* changes = nullptr) : changes_(changes) {}
  Part(const Part&) = delete;
  Part& operator=(const Part& o) {
    p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    Changed();
    return *this;
  }
  Part& operator=(Part&& o) noexcept {
    if (this != &o) {
      p_ = std::move(o.p_);
      o.Changed();
    }
    Changed();
    return *this;
  }
  Part& operator=(const T& v) {
    p_ = std::make_unique<T>(v);
    Changed();
    return *this;
  }
  Part& operator=(T&& v) {
    p_ = std::make_unique<T>(std::move(v));
    Changed();
    return *this;
  }
  template <class... A>
  T& emplace(A&&... a) {
    p_ = std::make_unique<T>(std::forward<A>(a)...);
    Changed();
    return *p_;
  }
  void reset() {
    p_.reset();
    Changed();
  }
  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }

 private:
  void Changed() {
    if (changes_) ++*changes_;
  }
  std::unique_ptr<T> p_;
  uint64_t* changes_;
};

template <class T>
class InlinePart {
 public:
  explicit InlinePart(uint64_t* changes = nullptr) : changes_(changes) {}
  InlinePart(const InlinePart&) = delete;
  InlinePart& operator=(const InlinePart& o) {
    v_ = o.v_;
    Changed();
    return *this;
  }
  // A part moved from is left empty, as with Part.
  InlinePart& operator=(InlinePart&& o) noexcept {
    if (this != &o) {
      v_ = std::move(o.v_);
      o.v_.reset();
      o.Changed();
    }
    Changed();
    return *this;
  }
  InlinePart& operator=(const T& v) {
    v_ = v;
    Changed();
    return *this;
  }
  InlinePart& operator=(T&& v) {
    v_ = std::move(v);
    Changed();
    return *this;
  }
  template <class... A>
  T& emplace(A&&... a) {
    Changed();
    return v_.emplace(std::forward<A>(a)...);
  }
  void reset() {
    v_.reset();
    Changed();
  }
  bool has_value() const { return v_.has_value(); }
  explicit operator bool() const { return v_.has_value(); }
  T* operator->() { return &*v_; }
  const T* operator->() const { return &*v_; }
  T& operator*() { return *v_; }
  const T& operator*() const { return *v_; }

 private:
  void Changed() {
    if (changes_) ++*changes_;
  }
  std::optional<T> v_;
  uint64_t* changes_;
};

}  // namespace host
