#pragma once
// An optional part of an object, kept on the heap so that an object stays
// small (the transform and handles share a cache line; most objects carry one
// or two parts). Reads like std::optional.
#include <memory>
#include <utility>

namespace host {

template <class T>
class Part {
 public:
  Part() = default;
  Part(const Part& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Part(Part&&) noexcept = default;
  Part& operator=(const Part& o) {
    p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Part& operator=(Part&&) noexcept = default;
  Part& operator=(const T& v) {
    p_ = std::make_unique<T>(v);
    return *this;
  }
  Part& operator=(T&& v) {
    p_ = std::make_unique<T>(std::move(v));
    return *this;
  }
  template <class... A>
  T& emplace(A&&... a) {
    p_ = std::make_unique<T>(std::forward<A>(a)...);
    return *p_;
  }
  void reset() { p_.reset(); }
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
