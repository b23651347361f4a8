#pragma once
// The side of tests/support/malloc_count.c that a program calls: counts every
// library's malloc/calloc/realloc/free while on, when the counter is
// preloaded; Available() says whether it is.
#include <dlfcn.h>

namespace malloc_count {

struct Api {
  void (*set)(int) = nullptr;
  long (*calls)() = nullptr;
  Api() {
    set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "malloc_count_set"));
    calls = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "malloc_count_calls"));
  }
};
inline const Api& api() {
  static const Api a;
  return a;
}
inline bool Available() { return api().set && api().calls; }
inline void Set(bool on) {
  if (Available()) api().set(on);
}
inline long Calls() { return Available() ? api().calls() : 0; }

}  // namespace malloc_count
