#pragma once
// Pictures decoded on worker threads ahead of their first draw. A scene's
// pictures are queued when it loads (the first scene's while the window is
// still opening), and the renderer takes each when it first draws it,
// waiting only while a worker is still on that one. What is drawn never
// depends on the timing: a picture taken before a worker reached it is
// decoded on the spot.
#include <SDL2/SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/platform/sdl/coverage.h"

namespace host {

struct DecodedPicture {
  SDL_Surface* pixels = nullptr;  // ARGB8888, owned by the taker; null when it failed
  int w = 0, h = 0;               // the picture's own size, whatever `pixels` was shrunk to
  bool opaque = false;            // every pixel has alpha 255
  Coverage cover;                 // of `pixels`, worked out where they were decoded
  bool missing = false;           // no picture there at all
  std::string error;              // else why it cannot be read
};

// Reads `path` (a PNG) as ARGB8888, shrunk by `scale` when that is below 1
// (each side rounded, at least one pixel) while it is read: the whole picture
// is never held.
DecodedPicture DecodePicture(const std::string& path, float scale = 1);

// Scales `src` into `dst` (both ARGB8888): smaller, each pixel the alpha-weighted
// average of the area it covers, so small pictures do not shimmer; larger, bilinear.
bool ShrinkPicture(SDL_Surface* src, SDL_Surface* dst);

// A side of `n` pixels at `scale`, as pictures are fitted.
int ScaledSide(int n, float scale);

// The names of the pictures a scene file's objects show or may switch to,
// those drawn at the start first; empty when the file cannot be read.
// Without `hiddenToo` only those drawn at the start.
std::vector<std::string> ScenePictures(const std::string& sceneFile, bool hiddenToo = true);

class PictureLoader {
 public:
  explicit PictureLoader(std::string artDir);
  ~PictureLoader();  // waits for the workers; frees what was never taken
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // Queues pictures by name (NAME.png in the art folder), in order; those
  // queued or held already are left as they are. With `maxBytes`, for
  // pictures a scene may show later: those whose pixels at the loader's scale
  // would come to more are left to be decoded when taken, so that large ones
  // shown only on a choice (one house of three colours) are not held all
  // scene long.
  void Queue(const std::vector<std::string>& names, size_t maxBytes = 0);
  // Runs `names` on a worker and queues what it returns (a scene file read
  // off the main thread); those `small` picks as Queue with `smallBytes`.
  void QueueFrom(std::function<std::vector<std::string>()> names,
                 std::function<bool(const std::string&)> small = nullptr, size_t smallBytes = 0);
  // The picture, decoded here when no worker has started on it.
  DecodedPicture Take(const std::string& name);
  // Pictures decoded from now on are shrunk by `scale` (1: kept whole), for a
  // renderer that fits its pictures (RenderSettings::fitPictures): those for a
  // screen with fewer pixels per unit than the art are shrunk on the workers,
  // and the whole picture is never held for long.
  void SetScale(float scale);
  // Drops the queued and decoded pictures `keep` says no to; it is given each
  // one's name and its pixel bytes (0 until decoded).
  void KeepOnly(const std::function<bool(const std::string& name, size_t bytes)>& keep);
  // Pictures decoded and not taken yet.
  size_t Held() const;
  // Waits until nothing is queued and no worker is busy: for a test, or a
  // bench that stands in for a player, whose scenes last long enough for the
  // workers to finish.
  void WaitIdle();

  const std::string& artDir() const { return dir_; }

 private:
  enum class State { kQueued, kDecoding, kDone };
  struct Entry {
    State state = State::kQueued;
    size_t maxBytes = 0;  // 0: any size
    DecodedPicture picture;
  };
  static unsigned WorkerCount();
  void Work();
  void StartWorkers();  // with the lock held
  void Enqueue(const std::string& name, size_t maxBytes);  // the same

  std::string dir_;
  mutable std::mutex mu_;
  std::condition_variable work_, done_;
  std::deque<std::string> queue_;
  struct Job {
    std::function<std::vector<std::string>()> names;
    std::function<bool(const std::string&)> small;  // null: none
    size_t smallBytes;
  };
  std::deque<Job> jobs_;  // before any picture
  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::thread> workers_;
  float scale_ = 1;
  int busy_ = 0;  // workers running a job or decoding
  bool stopping_ = false;
};

}  // namespace host
