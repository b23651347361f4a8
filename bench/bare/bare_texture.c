/* The second reference for the game's first frame: the bare SDL2 window of
   bare_window.c that also draws one small texture once, scaled and blended
   as the game draws its pictures. What it needs above bare_window is the GL
   driver's fixed cost of a first textured draw (compiling its shaders).
   Built with the same flags as the game. */
#include <SDL2/SDL.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, 0);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) return 1;
  /* 64 x 64, opaque in the middle and see-through at the rim. */
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return 1;
  for (int y = 0; y < s->h; ++y) {
    Uint32* row = (Uint32*)((Uint8*)s->pixels + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const int rim = x < 8 || y < 8 || x >= 56 || y >= 56;
      row[x] = (rim ? 0x80000000u : 0xff000000u) | 0xffd166u;
    }
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  if (!t) return 1;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(r, 40, 40, 40, 255);
  SDL_RenderClear(r);
  const SDL_Rect d = {600, 320, 160, 160};
  SDL_RenderCopy(r, t, NULL, &d);
  SDL_RenderPresent(r);
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
