/*
 * Fills a table of function pointers by name from a library opened at run time, stopping at the
 * first name not found, with the later slots left as they were.
 */
#include "host/platform/sdl/late_library.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <cstring>

namespace host {

std::string OpenLateLibrary(const char* file, const char* what, std::initializer_list<LateSymbol> symbols) {
#ifdef __EMSCRIPTEN__
  (void)file, (void)what, (void)symbols;  // linked in: the slots are set already
  return {};
#else
  void* so = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!so) {
    const char* why = dlerror();
    return std::string("cannot load ") + what + ": " + (why ? why : file);
  }
  for (const LateSymbol& s : symbols) {
    void* f = dlsym(so, s.name);
    if (!f) return std::string(file) + " has no " + s.name + "; " + what + " is not used";
    // Copied as bytes, since slot is the untyped address of a function pointer.
    std::memcpy(s.slot, &f, sizeof f);
  }
  return {};
#endif
}

}  // namespace host
