// brickling: the window runtime by default, or the headless runtime for tests.
#include <cstdio>
#include <string>

#include "host/runtime/install_dir.h"
#include "host/runtime/options.h"

int main(int argc, char** argv) {
  host::RunOptions o;
  o.scenesDir = std::string(BRICKLING_ASSETS_SRC) + "/scenes";
  o.mediaDir = BRICKLING_ASSETS_OUT;
  // An installed copy finds its data beside it; --scenes and --media still win.
  if (const std::string data = host::InstalledDataDir(); !data.empty()) {
    o.scenesDir = data + "/scenes";
    o.mediaDir = data;
  }
  std::string error;
  if (!host::ParseOptions(argc, argv, o, error)) {
    std::fprintf(stderr, "brickling: %s\n%s", error.c_str(), host::Usage());
    return 2;
  }
  if (o.help) {
    std::fputs(host::Usage(), stdout);
    return 0;
  }
#ifdef BRICKLING_SDL_PROGRAM
  // This program maps no SDL library: what needs one runs in the SDL program.
  if (host::NeedsSdlLayer(o)) return host::RunSdlProgram(BRICKLING_SDL_PROGRAM, argv);
#endif
  return o.headless ? host::RunHeadless(o) : host::RunWindow(o);
}
