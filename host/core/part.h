#pragma once
// An optional part of an object, kept on the heap so that an object stays
// small (the transform and handles share a cache line; most objects carry one
// or two parts). Reads like std::optional.
#include <cstdint>
#include <memory>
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

}  // namespace host
