// brickling: the window runtime by default, or the headless runtime for tests.
#include <cstdio>
#include <string>

#include "host/runtime/kept_settings.h"
#include "host/runtime/options.h"

int main(int argc, char** argv) {
  host::RunOptions o;
  o.scenesDir = std::string(BRICKLING_ASSETS_SRC) + "/scenes";
  o.mediaDir = BRICKLING_ASSETS_OUT;
  o.addOns = {"help"};  // the help layer over every scene (game/help)
  std::string error;
  if (!host::ParseOptions(argc, argv, o, error)) {
    std::fprintf(stderr, "brickling: %s\n%s", error.c_str(), host::Usage());
    return 2;
  }
  host::LoadKeptSettings(o);  // the grown-ups' settings, kept between runs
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
