// Pictures from outside: any bytes either decode, whole or shrunk while they
// are read, or give one error. Never a crash, a hang or a sanitizer finding,
// and a decoded picture is the size its header claims.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/platform/sdl/picture_loader.h"
#include "host/platform/sdl/png_file.h"

namespace {
const std::string& Path() {
  static const std::string path = "/tmp/brickling-png-fuzz-" + std::to_string(getpid()) + ".png";
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(Path().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  uint32_t w = 0, h = 0;
  const bool header = host::PngHeaderSize(Path(), w, h);
  host::PngRead whole = host::ReadPng(Path());
  if (whole.pixels) {
    if (!header || static_cast<uint32_t>(whole.pixels->w) != w || static_cast<uint32_t>(whole.pixels->h) != h) {
      std::fprintf(stderr, "decoded %dx%d, the header says %ux%u\n", whole.pixels->w, whole.pixels->h, w, h);
      std::abort();
    }
    if (!whole.error.empty()) std::abort();  // pixels and an error at once
    SDL_FreeSurface(whole.pixels);
  } else if (whole.error.empty() && !whole.missing) {
    std::abort();  // neither pixels nor a reason
  }
  for (float scale : {0.37f, 0.72f}) {
    host::DecodedPicture d = host::DecodePicture(Path(), scale);
    if (d.pixels && (d.pixels->w != host::ScaledSide(d.w, scale) || d.pixels->h != host::ScaledSide(d.h, scale)) &&
        (d.pixels->w != d.w || d.pixels->h != d.h))
      std::abort();
    SDL_FreeSurface(d.pixels);
  }
  return 0;
}
