// brickling: the window runtime by default, or the headless runtime for tests.
#include <cstdio>
#include <string>

#include "host/platform/sdl/screenshot.h"
#include "host/runtime/install_dir.h"
#include "host/runtime/kept_settings.h"
#include "host/runtime/options.h"
#include "host/runtime/window.h"

int main(int argc, char** argv) {
  host::RunOptions o;
  o.scenesDir = std::string(BRICKLING_ASSETS_SRC) + "/scenes";
  o.mediaDir = BRICKLING_ASSETS_OUT;
  // An installed copy finds its data beside it; --scenes and --media still win.
  if (const std::string data = host::InstalledDataDir(); !data.empty()) {
    o.scenesDir = data + "/scenes";
    o.mediaDir = data;
  }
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
  return o.headless ? host::RunHeadless(o, host::Screenshot) : host::RunWindow(o);
}
