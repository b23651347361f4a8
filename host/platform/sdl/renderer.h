#pragma once
// Draws the main camera's view of the world into an SDL renderer: sprites,
// text, progress bars and particles, by sorting order then scene order.
// Shared by the window and by headless screenshots.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/transform.h"
#include "host/platform/sdl/coverage.h"
#include "host/core/types.h"

namespace host {

class Host;
class Object;
class World;
class TextCache;
struct Shapes;
class TurnedCache;
class PictureLoader;

const char* DefaultFontFile();

struct RenderSettings {
  std::string artDir;     // pictures as NAME.png, 100 pixels per unit
  std::string fontFile;   // empty: DefaultFontFile()
  // Keep each picture pre-scaled to the view's pixels per unit, so sprites at
  // their own size are plain copies: for the software renderer, whose scaled
  // and filtered copies are slow. A GPU's textures are only ever shrunk (a
  // screen with fewer pixels per unit than the art), which saves their memory.
  bool fitPictures = false;
  // The surface a software renderer made by SDL_CreateSoftwareRenderer draws
  // into, if known: tinted particles are blended straight into it (a
  // window's software renderer finds its surface itself).
  SDL_Surface* target = nullptr;
};

class Renderer {
 public:
  // `pictures`: a loader for the same art folder that is decoding already
  // (the window starts on the first scene's before it opens); null: its own.
  Renderer(SDL_Renderer* r, RenderSettings s, std::shared_ptr<PictureLoader> pictures = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears to the camera's background and draws the view into the whole output.
  void Draw(Host& h);

  static constexpr float kPixelsPerUnit = 100;  // of the pictures
  // A picture the scene shows only later is decoded ahead when its pixels
  // come to no more than this.
  static constexpr size_t kAheadBytes = 256 << 10;
  // Pictures decoded and kept now.
  size_t ResidentPictures() const;
  // Their pixel bytes (textures and pixels not yet fitted).
  size_t ResidentBytes() const;

 private:
  struct Picture {
    // Fitted pictures keep only what is drawn: the full-size pixels go once
    // fitted (read again from `file` if the view's scale changes), and the
    // full-size texture is made only when no smaller copy serves.
    SDL_Surface* pixels = nullptr;  // until fitted; shrunk already if the loader knew the scale
    Coverage pixelsCover;           // of `pixels`, measured by the loader
    SDL_Texture* tex = nullptr;     // full size
    SDL_Texture* fitted = nullptr;  // scaled to fitPpu
    std::string file;
    bool loaded = false;
    int w = 0, h = 0, fitW = 0, fitH = 0;
    float fitPpu = 0;
    bool opaque = false;
    Coverage fit;  // of the fitted pixels
  };
  struct View {
    int w = 0, h = 0;
    float cx = 0, cy = 0, ppu = 1;
  };
  // A world matrix reduced to what SDL can draw: a centre in pixels, a
  // clockwise screen angle, and scales (sy negative: mirrored vertically).
  struct Place {
    float x = 0, y = 0, angle = 0, sx = 1, sy = 1;
  };
  struct Item {
    int order;
    uint64_t scene;
    int part;  // sprite, text, bar, particles: an object's parts in a fixed order
    const Object* o;  // the list is rebuilt by each Draw and read only inside it
  };

  Picture* GetPicture(const std::string& name);
  void FreePicture(Picture& p);
  // After a scene change: frees the pictures no object of the world shows.
  void Evict(const World& w);
  // Queues for decoding on worker threads the pictures the world shows and
  // that are not resident yet; GetPicture takes them from there. Those it
  // may show later wait in hidden_ for the next frame, so that their
  // decoding does not add to the memory of a scene's first frame.
  void Prefetch(const World& w);
  void Fit(Picture& p, float viewPpu);
  void CopyFitted(SDL_Texture* t, const Coverage& c, int left, int top);
  // The pixels per unit pictures are fitted to for a view of `ppu`.
  float FitPpu(float ppu) const;
  Place PlaceOf(const World& w, const Object& o) const;
  // `kept`: t lives until the turned copies are cleared (a picture or a
  // shape, not a text), so its pixels may be kept by them.
  void Quad(SDL_Texture* t, const SDL_Rect* src, float cx, float cy, float w, float h, float angle,
            SDL_RendererFlip flip, bool kept = true);
  void Pill(float cx, float cy, float w, float h, float angle, Color c);
  void DrawSprite(const World& w, const Object& o);
  void DrawText(const World& w, const Object& o);
  void DrawBar(const World& w, const Object& o);
  void DrawParticles(const Object& o);
  void FillCommandPool();
  // The surface the renderer draws into now, when it may be written directly.
  SDL_Surface* DirectTarget() const;

  SDL_Renderer* r_;
  std::vector<std::string> hidden_;  // queued by the next Draw
  bool textLater_ = false;           // the text library too
  bool commandsFilled_ = false;      // FillCommandPool, once
  RenderSettings settings_;
  std::unique_ptr<Shapes> shapes_;
  std::unique_ptr<TextCache> text_;
  bool software_ = false;                // SDL's software renderer
  std::unique_ptr<TurnedCache> turned_;  // only where turned draws are slow
  std::unordered_map<std::string, Picture> pictures_;
  std::shared_ptr<PictureLoader> loader_;
  std::vector<Item> items_;
  View view_;
  int scene_ = -1;  // the scene the resident pictures were kept for
};

}  // namespace host
