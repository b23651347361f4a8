// Reaching the SDL layer from the SDL-free core. A program either links the
// layer in (the SDL program, tests, benchmarks, the browser build) or carries
// no SDL at all: `brickling` itself, which starts fast with its C++ library
// linked in and no SDL library mapped, and hands a window, or a playtest that
// takes screenshots, to its SDL program with the same command line.
#ifdef __EMSCRIPTEN__
#include "host/platform/sdl/layer.h"  // the browser build links the layer in
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/platform/platform.h"
#include "host/playtest/playtest.h"
#include "host/runtime/options.h"
#include "host/runtime/run_support.h"

namespace host {

#ifndef __EMSCRIPTEN__
namespace {

using Entry = const SdlLayer* (*)();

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
  // Programs that link the layer in export its entry.
  static const SdlLayer* layer = [] {
    void* entry = dlsym(RTLD_DEFAULT, kSdlLayerEntry);
    return entry ? Resolve(entry)() : nullptr;
  }();
  error = layer ? "" : "this program has no SDL layer";
  return layer;
#endif
}

bool NeedsSdlLayer(const RunOptions& o) {
  if (!o.headless) return true;
  if (o.playtest.empty()) return false;
  // A pipe cannot be read twice: the SDL program reads it, whatever it asks for.
  std::error_code ec;
  const auto kind = std::filesystem::status(o.playtest, ec).type();
  if (kind != std::filesystem::file_type::regular)
    return !ec && kind != std::filesystem::file_type::directory && kind != std::filesystem::file_type::not_found;
  // A playtest that cannot be read or parsed is reported by the headless run.
  std::ifstream in(o.playtest);
  std::stringstream text;
  if (in) text << in.rdbuf();
  std::vector<PlaytestLine> lines;
  std::string error;
  if (!in || !ParsePlaytest(text.str(), lines, error)) return false;
  for (const PlaytestLine& l : lines)
    if (l.words[0] == "screenshot") return true;
  return false;
}

int RunSdlProgram(const std::string& program, char** argv) {
#ifdef __EMSCRIPTEN__
  (void)program;
  (void)argv;
  std::fprintf(stderr, "brickling: no SDL program in the browser\n");
  return 2;
#else
  // Beside this program first (an installed game), then where the build put it.
  std::string path = program;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string beside(exe, static_cast<size_t>(n));
    beside.erase(beside.find_last_of('/') + 1);
    beside += program.substr(program.find_last_of('/') + 1);
    if (access(beside.c_str(), X_OK) == 0) path = beside;
  }
  execv(path.c_str(), argv);
  std::fprintf(stderr, "brickling: cannot start the SDL program %s: %s\n", path.c_str(), std::strerror(errno));
  return 2;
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
