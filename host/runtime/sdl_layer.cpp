// Reaching the SDL layer from the SDL-free core. A program that links the
// layer in (tests, benchmarks) exports its entry and is used as it is; the
// others load the layer's module the first time they need it: a window, or a
// headless screenshot. So a headless run that takes no screenshot maps no SDL
// library at all, and starts that much faster.
#ifdef __EMSCRIPTEN__
#include "host/platform/sdl/layer.h"  // the browser build links the layer in
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include "host/platform/platform.h"
#include "host/runtime/options.h"
#include "host/runtime/run_support.h"

namespace host {

#ifndef __EMSCRIPTEN__
namespace {

using Entry = const SdlLayer* (*)();

// Next to the program first (an installed game), then where the build put it.
std::string ModulePath() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string dir(exe, static_cast<size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    std::string beside = dir + "libbrickling_sdl.so";
    if (access(beside.c_str(), R_OK) == 0) return beside;
  }
  return BRICKLING_SDL_LAYER;
}

Entry Resolve(void* symbol) {
  Entry e = nullptr;
  static_assert(sizeof e == sizeof symbol);
  std::memcpy(&e, &symbol, sizeof e);
  return e;
}

}  // namespace
#endif

const SdlLayer* LoadSdlLayer(std::string& error) {
#ifdef __EMSCRIPTEN__
  error.clear();
  return BricklingSdlLayer();
#else
  static const SdlLayer* layer = nullptr;
  static std::string failure;
  if (layer) return layer;
  if (failure.empty()) {
    void* entry = dlsym(RTLD_DEFAULT, kSdlLayerEntry);
    if (!entry) {
      const std::string path = ModulePath();
      // Never closed: SDL's own teardown runs at exit.
      if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        entry = dlsym(module, kSdlLayerEntry);
        if (!entry) failure = path + ": not the SDL layer";
      } else {
        const char* why = dlerror();
        failure = std::string("cannot load the SDL layer: ") + (why ? why : path.c_str());
      }
    }
    if (entry) layer = Resolve(entry)();
  }
  error = failure;
  return layer;
#endif
}

int RunWindow(const RunOptions& o) {
  std::string error;
  const SdlLayer* layer = LoadSdlLayer(error);
  if (!layer) {
    std::fprintf(stderr, "brickling: %s\n", error.c_str());
    return 2;
  }
  return layer->runWindow(o);
}

std::string Screenshot(Host& h, const std::string& file, const RunOptions& o) {
  std::string error;
  const SdlLayer* layer = LoadSdlLayer(error);
  return layer ? layer->screenshot(h, file, o) : error;
}

}  // namespace host
