#include "host/platform/sdl/picture_loader.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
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

namespace {

// Shrinks rows of a picture into `dst` as they come, top to bottom: each
// pixel of `dst` is the average of the source area it covers, weighted by
// alpha, so that the colour of transparent pixels does not darken the edges.
// In units of 1/(dst size) of a source pixel every weight is a whole number:
// a source pixel gives `dw` to the one or two columns it falls in.
class AreaShrink final : public PngRows {
 public:
  explicit AreaShrink(SDL_Surface* dst) : dst_(dst) {}

  bool Begin(uint32_t w, uint32_t h, bool, std::string& error) override {
    const int dw = dst_->w, dh = dst_->h;
    if (static_cast<int>(w) < dw || static_cast<int>(h) < dh) return error = "not a shrink", false;
    srcW_ = static_cast<int>(w);
    srcH_ = static_cast<int>(h);
    split_.resize(w);
    for (int x = 0; x < srcW_; ++x) split_[x] = Split(x, srcW_, dw);
    row_.assign(static_cast<size_t>(srcW_) * 4, 0);
    down_.assign(static_cast<size_t>(srcW_) * 4, 0);
    across_.assign(static_cast<size_t>(dw) * 4, 0);
    return true;
  }

  // Rows are summed down at the source's width, and a finished destination
  // row is summed across once: the loops run over plain arrays.
  void Row(const Uint32* argb) override {
    float* p = row_.data();
    for (int x = 0; x < srcW_; ++x) {
      const Uint32 c = argb[x];
      const float a = static_cast<float>(c >> 24);
      p[4 * x] = a;
      p[4 * x + 1] = a * static_cast<float>((c >> 16) & 0xff);
      p[4 * x + 2] = a * static_cast<float>((c >> 8) & 0xff);
      p[4 * x + 3] = a * static_cast<float>(c & 0xff);
    }
    const Piece s = Split(y_++, srcH_, dst_->h);
    Add(static_cast<float>(s.first));
    if (int64_t{y_} * dst_->h >= int64_t{s.at + 1} * srcH_) {  // the destination row is complete
      Emit(s.at);
      std::fill(down_.begin(), down_.end(), 0.0f);
      if (s.first < dst_->h) Add(static_cast<float>(dst_->h - s.first));
    }
  }

 private:
  struct Piece {
    int at;     // the first destination column (or row) the source one falls in
    int first;  // its weight there; the rest of `n` goes to the next
  };
  // Source pixel i of n, on m destination pixels (m <= n).
  static Piece Split(int i, int n, int m) {
    const int at = static_cast<int>(int64_t{i} * m / n);
    const int64_t boundary = int64_t{at + 1} * n;
    const int64_t end = int64_t{i + 1} * m;
    return {at, end <= boundary ? m : static_cast<int>(boundary - int64_t{i} * m)};
  }
  void Add(float weight) {
    float* d = down_.data();
    const float* p = row_.data();
    const size_t n = down_.size();
    for (size_t i = 0; i < n; ++i) d[i] += weight * p[i];
  }
  void Emit(int row) {
    std::fill(across_.begin(), across_.end(), 0.0f);
    const int dw = dst_->w;
    for (int x = 0; x < srcW_; ++x) {
      const Piece& s = split_[x];
      const float* v = &down_[static_cast<size_t>(x) * 4];
      float* to = &across_[static_cast<size_t>(s.at) * 4];
      const float first = static_cast<float>(s.first);
      for (int c = 0; c < 4; ++c) to[c] += first * v[c];
      if (s.first < dw) {
        const float rest = static_cast<float>(dw - s.first);
        for (int c = 0; c < 4; ++c) to[4 + c] += rest * v[c];
      }
    }
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst_->pixels) + row * dst_->pitch);
    const float perArea = 1.0f / (static_cast<float>(srcW_) * static_cast<float>(srcH_));
    auto byte = [](float f) { return static_cast<Uint32>(std::clamp(f + 0.5f, 0.0f, 255.0f)); };
    for (int x = 0; x < dw; ++x) {
      const float* v = &across_[static_cast<size_t>(x) * 4];
      if (v[0] <= 0) {
        out[x] = 0;
        continue;
      }
      const float perAlpha = 1.0f / v[0];
      out[x] = byte(v[0] * perArea) << 24 | byte(v[1] * perAlpha) << 16 | byte(v[2] * perAlpha) << 8 | byte(v[3] * perAlpha);
    }
  }

  SDL_Surface* dst_;
  int srcW_ = 0, srcH_ = 0, y_ = 0;
  std::vector<Piece> split_;
  // A source row, alpha-weighted; the rows summed down; a finished row summed across.
  std::vector<float> row_, down_, across_;
};

// A picture decoded straight to its size at `scale`: never whole when smaller.
class ScaledRows final : public PngRows {
 public:
  explicit ScaledRows(float scale) : scale_(scale) {}
  ~ScaledRows() override { SDL_FreeSurface(out); }
  SDL_Surface* out = nullptr;
  int w = 0, h = 0;  // the picture's own size

  bool Begin(uint32_t pw, uint32_t ph, bool alpha, std::string& error) override {
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    const int sw = scale_ < 1 ? ScaledSide(w, scale_) : w, sh = scale_ < 1 ? ScaledSide(h, scale_) : h;
    out = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return error = SDL_GetError(), false;
    if (sw == w && sh == h) return true;
    shrink_.emplace(out);
    return shrink_->Begin(pw, ph, alpha, error);
  }
  void Row(const Uint32* argb) override {
    if (shrink_) return shrink_->Row(argb);
    std::memcpy(static_cast<Uint8*>(out->pixels) + y_++ * out->pitch, argb, static_cast<size_t>(w) * 4);
  }

 private:
  float scale_;
  int y_ = 0;
  std::optional<AreaShrink> shrink_;
};

// The pixel bytes of a w x h picture decoded at `scale`.
uint64_t ScaledBytes(uint32_t w, uint32_t h, float scale) {
  auto side = [&](uint32_t n) {
    const int m = static_cast<int>(std::min(n, kMaxPictureSide));
    return static_cast<uint64_t>(scale < 1 ? ScaledSide(m, scale) : m);
  };
  return 4 * side(w) * side(h);
}

}  // namespace

bool ShrinkPicture(SDL_Surface* src, SDL_Surface* dst) {
  if (dst->w > src->w || dst->h > src->h) return SDL_SoftStretchLinear(src, nullptr, dst, nullptr) == 0;
  AreaShrink shrink(dst);
  std::string error;
  return SurfaceRows(src, true, shrink, error);
}

// Halves round up: 101 at 0.5 gives 51. A side of 3 at 0.1 would round to 0 and becomes 1.
int ScaledSide(int n, float scale) { return std::max(1, static_cast<int>(std::lround(n * scale))); }

DecodedPicture DecodePicture(const std::string& path, float scale) {
  DecodedPicture d;
  ScaledRows rows(scale);
  PngRead png = ReadPngRows(path, rows);
  if (!png.error.empty() || png.missing || !rows.out) {
    d.missing = png.missing;
    d.error = png.error;
    return d;
  }
  d.w = rows.w;
  d.h = rows.h;
  d.pixels = std::exchange(rows.out, nullptr);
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
      // An object is shown only if its ancestors are too. A missing or non-boolean flag counts as
      // active.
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
  // The first mention wins, so a picture both shown and hidden keeps its early place.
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

// Work looks at stopping_ before the queues, so waiting names are abandoned and only work under
// way is finished. The surfaces are freed after the joins, when no worker can touch entries_.
PictureLoader::~PictureLoader() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
  for (auto& [name, e] : entries_) SDL_FreeSurface(e.picture.pixels);
}

// An unknown core count is reported as 0 and gives one worker; 4 cores give three, 16 give four.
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

void PictureLoader::Enqueue(const std::string& name, size_t maxBytes) {
  if (!name.empty() && entries_.emplace(name, Entry{State::kQueued, maxBytes, {}}).second) queue_.push_back(name);
}

void PictureLoader::Queue(const std::vector<std::string>& names, size_t maxBytes) {
  if (WorkerCount() == 0) return;  // each is decoded when taken
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (const std::string& n : names) Enqueue(n, maxBytes);
    StartWorkers();
  }
  work_.notify_all();
}

void PictureLoader::QueueFrom(std::function<std::vector<std::string>()> names,
                              std::function<bool(const std::string&)> small, size_t smallBytes) {
  if (WorkerCount() == 0) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    jobs_.push_back({std::move(names), std::move(small), smallBytes});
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
      std::vector<std::string> names = job.names();
      lock.lock();
      --busy_;
      for (const std::string& n : names) Enqueue(n, job.small && job.small(n) ? job.smallBytes : 0);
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
    const size_t maxBytes = it->second.maxBytes;
    ++busy_;
    lock.unlock();
    const std::string path = dir_ + "/" + name + ".png";
    if (uint32_t w = 0, h = 0; maxBytes > 0 && PngHeaderSize(path, w, h) && ScaledBytes(w, h, scale) > maxBytes) {
      lock.lock();
      --busy_;
      if (it = entries_.find(name); it != entries_.end() && it->second.state == State::kDecoding) entries_.erase(it);
      done_.notify_all();
      continue;  // decoded when taken
    }
    DecodedPicture d = DecodePicture(path, scale);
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
    // The lookup is repeated at each wake for the same reason, and leaves the iterator current for
    // the checks below.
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
  // Copied while the lock is held, because SetScale may run during the decoding.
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
  // Zero, negative and NaN scales fall back to 1, as do those above 1: pictures are never enlarged
  // here.
  scale_ = scale > 0 && scale < 1 ? scale : 1;
}

void PictureLoader::KeepOnly(const std::function<bool(const std::string& name, size_t bytes)>& keep) {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    const SDL_Surface* px = it->second.picture.pixels;
    if (keep(it->first, px ? static_cast<size_t>(px->pitch) * static_cast<size_t>(px->h) : 0)) {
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
