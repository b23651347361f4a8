#include "host/playtest/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "host/host.h"

namespace host {

namespace {

// Nine significant digits give back the very float written.
std::string F(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// A word the playtest parser reads back as written: no quote, no control.
bool Plain(const std::string& s) {
  for (char c : s)
    if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

std::string Dim(float v) { return std::to_string(std::clamp(static_cast<int>(std::lround(v)), 16, 8192)); }

// The count's field: wide enough for the most frames a step line takes.
constexpr int kCountWidth = 8;
constexpr long kMaxCount = 99999999;

}  // namespace

Recorder::~Recorder() {
  if (!f_) return;
  EndStep();
  std::fclose(f_);
}

void Recorder::Fail() { error_ = errno ? errno : EIO; }

void Recorder::EndStep() {
  if (counting_ && !seekable_ && !error_ && std::fprintf(f_, "step %s %ld\n", F(dt_).c_str(), count_) < 0)
    Fail();
  counting_ = false;
}

bool Recorder::Open(const std::string& path) {
  f_ = std::fopen(path.c_str(), "w");
  if (!f_) return false;
  // A pipe cannot have its last count rewritten: there a step line is written once it ends.
  seekable_ = std::ftell(f_) >= 0 && std::fseek(f_, 0, SEEK_END) == 0;
  return true;
}

void Recorder::Flush() {
  if (!f_ || error_) return;
  if (std::fflush(f_) != 0 || std::ferror(f_)) Fail();
}

void Recorder::Line(const std::string& text) {
  if (!f_ || error_) return;
  EndStep();
  if (std::fputs(text.c_str(), f_) < 0 || std::fputc('\n', f_) == EOF) Fail();
}

void Recorder::Header(const Start& s) {
  Line("# A recorded session: brickling --headless --playtest FILE replays it frame for frame.");
  Line("recording 1");
  Line("seed " + std::to_string(s.seed));
  size_ = s.screen;
  Line("size " + Dim(s.screen.x) + "x" + Dim(s.screen.y));
  Line("lang " + (s.lang.empty() ? std::string("en") : s.lang));
  Mute(s.muted);
  for (const auto& [key, value] : s.settings)
    if (Plain(key) && Plain(value) && !key.empty()) Line("setting \"" + key + "\" \"" + value + "\"");
  Line("start " + std::to_string(s.scene));
  scene_ = s.scene;
  Flush();
}

void Recorder::Size(Vec2 screen) {
  if (screen.x == size_.x && screen.y == size_.y) return;
  size_ = screen;
  Line("size " + Dim(screen.x) + "x" + Dim(screen.y));
}

void Recorder::Scene(int index) {
  if (index == scene_) return;
  scene_ = index;
  pressed_.clear();
  released_.clear();
  Line("start " + std::to_string(index));
}

void Recorder::Down(Vec2 s, Host& h, const Object* hit) {
  const std::string name = hit ? hit->name : "";
  pressed_ = name;
  if (hit) pressedAt_ = h.world().WorldPosition(*hit);
  // A name the parser could not read back is left unchecked.
  Line("down " + F(s.x) + " " + F(s.y) + (Plain(name) ? " \"" + name + "\"" : ""));
}

void Recorder::Move(Vec2 s) { Line("move " + F(s.x) + " " + F(s.y)); }

void Recorder::Up() {
  released_ = pressed_;
  Line("up");
}

void Recorder::Back() { Line("key-back"); }

void Recorder::Key(const std::string& name) { Line("key-down " + name); }

void Recorder::Mute(bool on) { Line(std::string("mute ") + (on ? "on" : "off")); }

void Recorder::Close() {
  Line("close");
  EndStep();
  Flush();
}

void Recorder::Frame(float dt, Host& h) {
  if (!f_ || error_) return;
  if (counting_ && dt == dt_ && count_ < kMaxCount) {
    ++count_;
    if (seekable_) {
      // The open line's count, in place: the file replays every frame so far.
      const long end = std::ftell(f_);
      if (std::fseek(f_, countAt_, SEEK_SET) != 0 || std::fprintf(f_, "%*ld", kCountWidth, count_) < 0 ||
          std::fseek(f_, end, SEEK_SET) != 0)
        Fail();
    }
  } else {
    EndStep();
    dt_ = dt;
    count_ = 1;
    if (seekable_) {
      const std::string head = "step " + F(dt) + " ";
      if (std::fputs(head.c_str(), f_) < 0) Fail();
      countAt_ = std::ftell(f_);
      if (std::fprintf(f_, "%*ld\n", kCountWidth, count_) < 0) Fail();
    }
    counting_ = true;
  }
  // Checkpoints, true of the frame that has just run.
  if (h.sceneIndex() != scene_) {
    scene_ = h.sceneIndex();
    Line("expect-scene " + std::to_string(scene_));
    released_.clear();  // a new scene has other objects
    pressed_.clear();
  }
  if (!released_.empty() && Plain(released_)) {
    // Only an object that moved: a tapped button's place says nothing.
    const Object* o = h.world().Find(released_);
    const Vec3 p = o ? h.world().WorldPosition(*o) : Vec3{};
    if (o && (p.x != pressedAt_.x || p.y != pressedAt_.y)) {
      Line("expect-pos \"" + released_ + "\" " + F(p.x) + " " + F(p.y) + " 0.0001");
    }
  }
  released_.clear();
  Flush();
}

}  // namespace host
