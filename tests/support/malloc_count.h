#pragma once
// The side of tests/support/malloc_count.c that a program calls: counts every
// library's malloc/calloc/realloc/free on the calling thread while on, when
// the counter is preloaded; Available() says whether it is. DriverCalls are
// those made by the GL driver and the X libraries themselves.
#include <dlfcn.h>

namespace malloc_count {

struct Api {
  void (*set)(int) = nullptr;
  long (*calls)() = nullptr;
  long (*driver)() = nullptr;
  Api() {
    set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "malloc_count_set"));
    calls = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "malloc_count_calls"));
    driver = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "malloc_count_driver_calls"));
  }
};
inline const Api& api() {
  static const Api a;
  return a;
}
inline bool Available() { return api().set && api().calls && api().driver; }
inline void Set(bool on) {
  if (Available()) api().set(on);
}
inline long Calls() { return Available() ? api().calls() : 0; }
inline long DriverCalls() { return Available() ? api().driver() : 0; }

}  // namespace malloc_count
