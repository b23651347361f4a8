// Stand-in until the SDL window runtime lands: runs nothing and says so.
#include <cstdio>

#include "host/runtime/run_support.h"

namespace host {

int RunWindow(const RunOptions&) {
  std::fprintf(stderr, "brickling: the window runtime is not built yet; use --headless\n");
  return 2;
}

std::string Screenshot(Host&, const std::string&, const RunOptions&) {
  return "screenshots need the renderer, which this build lacks";
}

}  // namespace host
