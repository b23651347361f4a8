#include "host/platform/sdl/picture_loader.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cmath>
#include <nlohmann/json.hpp>

#include "host/core/types.h"
#include "host/platform/sdl/browser.h"
#include "host/platform/sdl/png_file.h"
#include "host/scene/loader.h"

namespace host {

namespace {

// Alpha is the top byte of an ARGB8888 pixel; the first pixel that is not
// fully opaque ends the look, which on outlined art is in the first row.
bool AllOpaque(const SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xff) return false;
  }
  return true;
}

}  // namespace

bool ShrinkPicture(SDL_Surface* src, SDL_Surface* dst) {
  SDL_Surface* cur = src;
  while (cur->w > 2 * dst->w + 1 && cur->h > 2 * dst->h + 1) {
    SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, cur->w / 2, cur->h / 2, 32, src->format->format);
    if (!half || SDL_SoftStretchLinear(cur, nullptr, half, nullptr) != 0) {
      SDL_FreeSurface(half);
      break;
    }
    if (cur != src) SDL_FreeSurface(cur);
    cur = half;
  }
  bool ok = SDL_SoftStretchLinear(cur, nullptr, dst, nullptr) == 0;
  if (cur != src) SDL_FreeSurface(cur);
  return ok;
}

int ScaledSide(int n, float scale) { return std::max(1, static_cast<int>(std::lround(n * scale))); }

DecodedPicture DecodePicture(const std::string& path, float scale) {
  DecodedPicture d;
  PngRead png = ReadPng(path);
  if (!png.pixels) {
    d.missing = png.missing;
    d.error = png.error;
    return d;
  }
  SDL_Surface* pixels = png.pixels;
  d.w = pixels->w;
  d.h = pixels->h;
  const int w = ScaledSide(d.w, scale), h = ScaledSide(d.h, scale);
  if (scale < 1 && (w != d.w || h != d.h)) {
    // Shrunk or kept whole: a picture that cannot be shrunk is fitted later.
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (small && ShrinkPicture(pixels, small)) std::swap(small, pixels);
    SDL_FreeSurface(small);
  }
  d.pixels = pixels;
  d.opaque = !png.hasAlpha || AllOpaque(d.pixels);
  d.cover = Measure(d.pixels);
  return d;
}

std::vector<std::string> ScenePictures(const std::string& sceneFile, bool hiddenToo) {
  nlohmann::json doc;
  try {
    doc = ReadJsonFile(sceneFile, "scene file");
  } catch (const std::exception&) {
    return {};  // the scene's own load says what is wrong
  }
  std::vector<std::string> shown, later;
  auto add = [](std::vector<std::string>& to, const nlohmann::json& name) {
    if (name.is_string() && !name.get_ref<const std::string&>().empty()) to.push_back(name.get<std::string>());
  };
  auto walk = [&](auto& self, const nlohmann::json& objects, bool active) -> void {
    if (!objects.is_array()) return;
    for (const auto& o : objects) {
      if (!o.is_object()) continue;
      const auto flag = o.find("active");
      const bool on = active && !(flag != o.end() && flag->is_boolean() && !flag->get<bool>());
      if (const auto s = o.find("sprite"); s != o.end() && s->is_object()) {
        if (s->contains("picture")) add(on ? shown : later, (*s)["picture"]);
        if (const auto c = s->find("collection"); c != s->end() && c->is_array())
          for (const auto& n : *c) add(later, n);
      }
      if (const auto p = o.find("particles"); p != o.end() && p->is_object() && p->contains("picture"))
        add(later, (*p)["picture"]);
      if (const auto c = o.find("children"); c != o.end()) self(self, *c, on);
    }
  };
  if (doc.is_object() && doc.contains("objects")) walk(walk, doc["objects"], true);
  if (hiddenToo) shown.insert(shown.end(), later.begin(), later.end());
  std::vector<std::string> names;
  for (std::string& n : shown)
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
  return names;
}

PictureLoader::PictureLoader(std::string artDir) : dir_(std::move(artDir)) {
#if defined(__GLIBC__)
  // Pictures are large and live for a scene. glibc raises its mmap threshold
  // at the first large free, after which pictures come from the heap and
  // their pages stay resident when freed: the window's walk grew 87 -> 229 ->
  // 267 -> 279 MiB over three walks (bench/window_bench.cpp); with a fixed
  // threshold each freed picture goes back, and three walks stay at 116 MiB.
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
}

PictureLoader::~PictureLoader() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
  for (auto& [name, e] : entries_) SDL_FreeSurface(e.picture.pixels);
}

unsigned PictureLoader::WorkerCount() {
  // A page has one thread. Elsewhere few: one large picture is most of a
  // scene's decoding, and the window and the mixer need cores of their own.
  return kInBrowser ? 0 : std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1;
}

void PictureLoader::StartWorkers() {
  if (!workers_.empty()) return;
  // SDL's first look at the CPU is not thread-safe: two workers making their
  // first surfaces at once can leave it without SSE2 for the whole run, and
  // then the mixer finds no sample converter and every sound is silent.
  SDL_SIMDGetAlignment();
  for (unsigned i = 0; i < WorkerCount(); ++i) workers_.emplace_back([this] { Work(); });
}

void PictureLoader::Enqueue(const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (!n.empty() && entries_.emplace(n, Entry{}).second) queue_.push_back(n);
}

void PictureLoader::Queue(const std::vector<std::string>& names) {
  if (WorkerCount() == 0) return;  // each is decoded when taken
  {
    std::lock_guard<std::mutex> lock(mu_);
    Enqueue(names);
    StartWorkers();
  }
  work_.notify_all();
}

void PictureLoader::QueueFrom(std::function<std::vector<std::string>()> names) {
  if (WorkerCount() == 0) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    jobs_.push_back(std::move(names));
    StartWorkers();
  }
  work_.notify_one();
}

void PictureLoader::Work() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    work_.wait(lock, [&] { return stopping_ || !jobs_.empty() || !queue_.empty(); });
    if (stopping_) {
      SDL_TLSCleanup();  // SDL keeps this thread's error text until told
      return;
    }
    if (!jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      ++busy_;
      lock.unlock();
      std::vector<std::string> names = job();
      lock.lock();
      --busy_;
      Enqueue(names);
      work_.notify_all();
      done_.notify_all();
      continue;
    }
    const std::string name = std::move(queue_.front());
    queue_.pop_front();
    auto it = entries_.find(name);
    if (it == entries_.end() || it->second.state != State::kQueued) {  // taken or dropped
      if (queue_.empty()) done_.notify_all();
      continue;
    }
    it->second.state = State::kDecoding;
    const float scale = scale_;
    ++busy_;
    lock.unlock();
    DecodedPicture d = DecodePicture(dir_ + "/" + name + ".png", scale);
    lock.lock();
    --busy_;
    done_.notify_all();
    it = entries_.find(name);
    if (it == entries_.end() || it->second.state == State::kDone) {
      SDL_FreeSurface(d.pixels);  // dropped while it was being decoded
      continue;
    }
    it->second.picture = std::move(d);
    it->second.state = State::kDone;
  }
}

DecodedPicture PictureLoader::Take(const std::string& name) {
  std::unique_lock<std::mutex> lock(mu_);
  auto it = entries_.find(name);
  if (it != entries_.end() && it->second.state == State::kDecoding) {
    done_.wait(lock, [&] {
      it = entries_.find(name);
      return it == entries_.end() || it->second.state != State::kDecoding;
    });
  }
  if (it != entries_.end() && it->second.state == State::kDone) {
    DecodedPicture d = std::move(it->second.picture);
    entries_.erase(it);
    return d;
  }
  // Not reached yet: decoded here, and the queue skips it.
  if (it != entries_.end()) entries_.erase(it);
  const float scale = scale_;
  lock.unlock();
  return DecodePicture(dir_ + "/" + name + ".png", scale);
}

void PictureLoader::WaitIdle() {
  std::unique_lock<std::mutex> lock(mu_);
  done_.wait(lock, [&] { return queue_.empty() && jobs_.empty() && busy_ == 0; });
}

void PictureLoader::SetScale(float scale) {
  std::lock_guard<std::mutex> lock(mu_);
  scale_ = scale > 0 && scale < 1 ? scale : 1;
}

void PictureLoader::KeepOnly(const std::function<bool(const std::string&)>& keep) {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (keep(it->first)) {
      ++it;
      continue;
    }
    SDL_FreeSurface(it->second.picture.pixels);  // null unless done
    it = entries_.erase(it);
  }
}

size_t PictureLoader::Held() const {
  std::lock_guard<std::mutex> lock(mu_);
  size_t n = 0;
  for (const auto& [name, e] : entries_) n += e.state == State::kDone;
  return n;
}

}  // namespace host
