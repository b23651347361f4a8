#include "host/platform/sdl/png_file.h"

#ifdef __EMSCRIPTEN__
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstring>
#else
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace host {

std::string PictureTooLarge(const std::string& path, uint32_t w, uint32_t h) {
  if (w <= kMaxPictureSide && h <= kMaxPictureSide && uint64_t{w} * h <= kMaxPicturePixels) return "";
  return path + " is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than a picture may be (" +
         std::to_string(kMaxPictureSide) + " a side, " + std::to_string(kMaxPicturePixels >> 20) + " Mi pixels)";
}

#ifdef __EMSCRIPTEN__

namespace {
// The size a PNG's header claims, read before SDL_image decodes it: false when
// the file does not start as a PNG (SDL_image then says what it is).
bool PngHeaderSize(const std::string& path, uint32_t& w, uint32_t& h) {
  unsigned char b[24];
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool got = std::fread(b, 1, sizeof b, f) == sizeof b;
  std::fclose(f);
  if (!got || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  auto be = [&](int at) { return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]; };
  w = be(16);
  h = be(20);
  return true;
}
}  // namespace

PngRead ReadPng(const std::string& path) {
  PngRead r;
  if (uint32_t w = 0, h = 0; PngHeaderSize(path, w, h)) {
    r.error = PictureTooLarge(path, w, h);
    if (!r.error.empty()) return r;
  }
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    r.missing = true;
    return r;
  }
  r.hasAlpha = s->format->Amask != 0 || s->format->palette || SDL_HasColorKey(s);
  r.pixels = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!r.pixels) r.error = SDL_GetError();
  return r;
}

std::string WritePng(SDL_Surface* s, const std::string& path) {
  return IMG_SavePNG(s, path.c_str()) == 0 ? "" : IMG_GetError();
}

const std::string& InitPng() {
  static const std::string error = [] {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return std::string("SDL_image: ") + IMG_GetError();
    return std::string();
  }();
  return error;
}

#else

namespace {
// ARGB8888 is one 32-bit word a pixel: B, G, R, A in memory on a little-endian machine.
constexpr png_uint_32 kArgbBytes = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
}  // namespace

PngRead ReadPng(const std::string& path) {
  PngRead r;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    r.missing = errno == ENOENT || errno == ENOTDIR;
    if (!r.missing) r.error = std::strerror(errno);
    return r;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_stdio(&img, f)) {
    r.error = PictureTooLarge(path, img.width, img.height);
    if (!r.error.empty()) {
      png_image_free(&img);
      std::fclose(f);
      return r;
    }
    r.hasAlpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = kArgbBytes;
    r.pixels = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(img.width), static_cast<int>(img.height), 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    if (!r.pixels) {
      r.error = SDL_GetError();
      png_image_free(&img);
    } else if (!png_image_finish_read(&img, nullptr, r.pixels->pixels, r.pixels->pitch, nullptr)) {
      SDL_FreeSurface(r.pixels);
      r.pixels = nullptr;
    }
  }
  if (!r.pixels && r.error.empty()) r.error = img.message[0] ? img.message : "not a PNG picture";
  std::fclose(f);
  return r;
}

std::string WritePng(SDL_Surface* s, const std::string& path) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return "not an ARGB8888 surface";
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(s->w);
  img.height = static_cast<png_uint_32>(s->h);
  img.format = kArgbBytes;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const int ok = png_image_write_to_file(&img, path.c_str(), 0, s->pixels, s->pitch, nullptr);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (ok) return "";
  const std::string why = img.message[0] ? img.message : "libpng could not write it";
  png_image_free(&img);
  return why;
}

const std::string& InitPng() {
  static const std::string none;
  return none;
}

#endif

}  // namespace host
