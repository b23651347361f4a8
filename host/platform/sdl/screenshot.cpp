// Headless screenshots: the renderer drawing into a surface through SDL's
// software renderer, so no display or video driver is needed.
#include "host/platform/sdl/screenshot.h"

#include <SDL2/SDL.h>

#include <memory>

#include "host/host.h"
#include "host/platform/sdl/png_file.h"
#include "host/platform/sdl/renderer.h"

namespace host {

namespace {

// Kept between shots of one run, so pictures and text are loaded once and a
// missing picture is reported once.
struct ShotTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Renderer> renderer;
  const Host* host = nullptr;  // compared only, never followed: a new host means fresh caches
  uint64_t frame = 0;
  std::string media, font;

  void Close() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    sdl = nullptr;
    surface = nullptr;
  }
  ~ShotTarget() { Close(); }
};

ShotTarget& Shot() {
  static ShotTarget t;
  return t;
}

}  // namespace

std::string Screenshot(Host& h, const std::string& file, const std::string& mediaDir, const std::string& fontFile) {
  if (const std::string& e = InitPng(); !e.empty()) return e;
  ShotTarget& t = Shot();
  // A new host (or one that went back in time) starts with fresh caches.
  const Vec2 size = h.platform().ScreenSize();
  const int w = static_cast<int>(size.x), ht = static_cast<int>(size.y);
  if (t.renderer && (t.host != &h || h.frame() < t.frame || t.media != mediaDir || t.font != fontFile ||
                     t.surface->w != w || t.surface->h != ht))
    t.Close();
  if (!t.renderer) {
    t.surface = SDL_CreateRGBSurfaceWithFormat(0, w, ht, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!t.surface) return std::string("screenshot surface: ") + SDL_GetError();
    t.sdl = SDL_CreateSoftwareRenderer(t.surface);
    if (!t.sdl) {
      std::string e = std::string("software renderer: ") + SDL_GetError();
      t.Close();
      return e;
    }
    t.renderer = std::make_unique<Renderer>(t.sdl, RenderSettings{mediaDir + "/art", fontFile, true, t.surface});
    t.host = &h;
    t.media = mediaDir;
    t.font = fontFile;
  }
  t.frame = h.frame();
  t.renderer->Draw(h);
  SDL_RenderFlush(t.sdl);
  if (std::string e = WritePng(t.surface, file); !e.empty()) return file + ": cannot write the screenshot: " + e;
  return "";
}

}  // namespace host
