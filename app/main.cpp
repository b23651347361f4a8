// brickling: the window runtime by default, or the headless runtime for tests.
#include <cstdio>
#include <string>

#include "host/platform/sdl/screenshot.h"
#include "host/runtime/options.h"
#include "host/runtime/window.h"

int main(int argc, char** argv) {
  host::RunOptions o;
  o.scenesDir = std::string(BRICKLING_ASSETS_SRC) + "/scenes";
  o.mediaDir = BRICKLING_ASSETS_OUT;
  std::string error;
  if (!host::ParseOptions(argc, argv, o, error)) {
    std::fprintf(stderr, "brickling: %s\n%s", error.c_str(), host::Usage());
    return 2;
  }
  if (o.help) {
    std::fputs(host::Usage(), stdout);
    return 0;
  }
  return o.headless ? host::RunHeadless(o, host::Screenshot) : host::RunWindow(o);
}
