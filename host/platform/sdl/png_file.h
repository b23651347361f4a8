#pragma once
// PNG files to and from ARGB8888 surfaces. On the desktop libpng does it
// alone: SDL_image would map its other formats' libraries into every window,
// about 0.7 MB resident for pictures the game never has. The browser build
// keeps SDL_image's built-in reader.
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

namespace host {

struct PngRead {
  SDL_Surface* pixels = nullptr;  // ARGB8888, owned by the caller; null when it failed
  bool hasAlpha = false;          // the file holds alpha (a channel or a transparent colour)
  bool missing = false;           // no file there at all
  std::string error;              // else why it cannot be read
};
PngRead ReadPng(const std::string& path);

// Takes a picture's rows as they are decoded, top to bottom, in ReadPng's
// ARGB8888, so that a picture can be shrunk while it is read and is never
// held at its full size.
class PngRows {
 public:
  virtual ~PngRows() = default;
  // The picture's size once the header is read (within the limits below);
  // false: not taken, the reading ends with `error` set to why.
  virtual bool Begin(uint32_t w, uint32_t h, bool hasAlpha, std::string& error) = 0;
  virtual void Row(const Uint32* argb) = 0;
};
// ReadPng's `missing`, `hasAlpha` and `error`, the pixels given to `to`
// (with no error, every row was).
PngRead ReadPngRows(const std::string& path, PngRows& to);
// Gives an ARGB8888 surface's rows to `to`, as ReadPngRows gives a file's;
// false (with `error`) when `to` did not take them.
bool SurfaceRows(const SDL_Surface* s, bool hasAlpha, PngRows& to, std::string& error);

// Past these the game never draws a picture (its largest is some 3700 x 1600):
// a file whose header claims more is refused before any pixel is decoded.
constexpr uint32_t kMaxPictureSide = 8192;
constexpr uint64_t kMaxPicturePixels = uint64_t{16} << 20;  // 64 MiB decoded
// Why a picture of w x h pixels at `path` is refused, or "".
std::string PictureTooLarge(const std::string& path, uint32_t w, uint32_t h);

// The size a PNG's header claims, without decoding it: false when the file
// cannot be read or does not start as a PNG.
bool PngHeaderSize(const std::string& path, uint32_t& w, uint32_t& h);

// Writes an ARGB8888 surface; an empty string when it was written, else why not.
std::string WritePng(SDL_Surface* s, const std::string& path);

// Anything the reader needs set up once; an empty string when it is ready.
const std::string& InitPng();

}  // namespace host
