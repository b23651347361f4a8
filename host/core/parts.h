#pragma once
// The optional parts an object may carry. Plain data; the systems that act on
// them live in their own units (physics, input, media, platform).
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/core/types.h"

namespace host {

struct Material;

struct Sprite {
  std::string picture;                  // picture name, as in assets/art
  std::vector<std::string> collection;  // pictures SetSprite may switch to
  Color color;                          // alpha stored unclamped
  int sortingOrder = 0;
  bool tiled = false;
  std::optional<Vec2> size;  // drawn size in units; default: picture size
  bool flipX = false;
  std::shared_ptr<Material> material;  // shared with every sprite that names it; may be empty
};

struct BoxCollider {
  Vec3 size{1, 1, 1};
  Vec3 offset{};
  bool enabled = true;
  bool trigger = false;
  bool is2D = false;
};

struct Button {
  std::string method;  // called by name on `target`'s behaviours
  std::string target;  // object name or path; empty: this object
  std::optional<int> arg;
  bool interactable = true;
  bool dimWhenOff = true;  // false: a switched-off button keeps its colours (a slot that becomes part of the picture)
  Vec2 size{1, 1};  // hit area when the object has no collider
  ObjectId targetId{};  // resolved at load
};

struct AudioSource {
  std::string clip;
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1;
  // Run-time state, owned by the audio backend.
  int voice = -1;
  double startedAt = -1;
};

// One particle, as it is made or read back; the list stores its fields apart.
struct Particle {
  Vec3 pos, vel;  // in the picture's plane: z is not kept
  float age = 0, life = 1, size = 0.2f, spin = 0, angle = 0;
  Color color;
};

// One field of the particle list: a plain array of values with a size and a
// room to grow. Unlike std::vector, growing writes nothing into the new room:
// a burst sets every value of the particles it adds, so filling them first
// with defaults was a second pass over a burst's memory.
template <class T>
class ParticleField {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  ParticleField() = default;
  ParticleField(const ParticleField& o) { *this = o; }
  ParticleField& operator=(const ParticleField& o) {
    if (this != &o) {
      size_ = 0;
      reserve(o.size_);
      if (o.size_) std::memcpy(data_.get(), o.data_.get(), o.size_ * sizeof(T));
      size_ = o.size_;
    }
    return *this;
  }
  ParticleField(ParticleField&& o) noexcept { *this = std::move(o); }
  ParticleField& operator=(ParticleField&& o) noexcept {
    data_ = std::move(o.data_);
    size_ = std::exchange(o.size_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](size_t i) { return data_.get()[i]; }
  const T& operator[](size_t i) const { return data_.get()[i]; }

  void reserve(size_t n) {
    if (n <= capacity_) return;
    // Raw storage: a value of a trivially copyable type begins when it is written.
    Storage grown(static_cast<T*>(::operator new(n * sizeof(T))));
    if (size_) std::memcpy(grown.get(), data_.get(), size_ * sizeof(T));
    data_ = std::move(grown);
    capacity_ = n;
  }
  // New values are unset: whoever grows the list writes them.
  void resize(size_t n) {
    if (n > capacity_) reserve(std::max(n, 2 * capacity_));
    size_ = n;
  }

 private:
  struct Free {
    void operator()(T* p) const { ::operator delete(p); }
  };
  using Storage = std::unique_ptr<T, Free>;
  Storage data_;
  size_t size_ = 0, capacity_ = 0;
};

// A system's live particles, one array per field, so that a step runs down
// each field several particles at a time. Index i of every array is one
// particle; the order is the order they were made in.
struct ParticleList {
  ParticleField<float> x, y, vx, vy, age, life, size, spin, angle;
  ParticleField<Color> color;

  template <class F>
  void EachField(F&& f) {
    f(x), f(y), f(vx), f(vy), f(age), f(life), f(size), f(spin), f(angle), f(color);
  }
  size_t count() const { return x.size(); }
  bool empty() const { return x.empty(); }
  void reserve(size_t n) {
    EachField([n](auto& v) { v.reserve(n); });
  }
  void resize(size_t n) {
    EachField([n](auto& v) { v.resize(n); });
  }
  void push_back(const Particle& q) {
    const size_t i = count();
    resize(i + 1);
    Set(i, q);
  }
  void assign(size_t n, const Particle& q) {
    resize(0);
    for (size_t i = 0; i < n; ++i) push_back(q);
  }
  void Set(size_t i, const Particle& q) {
    x[i] = q.pos.x, y[i] = q.pos.y, vx[i] = q.vel.x, vy[i] = q.vel.y, age[i] = q.age, life[i] = q.life;
    size[i] = q.size, spin[i] = q.spin, angle[i] = q.angle, color[i] = q.color;
  }
  Particle operator[](size_t i) const {
    Particle q;
    q.pos = {x[i], y[i], 0};
    q.vel = {vx[i], vy[i], 0};
    q.age = age[i], q.life = life[i], q.size = size[i], q.spin = spin[i], q.angle = angle[i], q.color = color[i];
    return q;
  }
};

struct ParticleSystem {
  std::string preset = "sparks";  // smoke, sparks, confetti, fireworks, sand, water, stars
  std::string picture;            // particle picture; default from the preset
  bool loop = false;
  bool playOnAwake = false;
  float duration = 1;   // burst length or emitter cycle, seconds
  int count = 30;       // particles per burst, or per second when looping
  float speed = 2;      // units per second
  float lifetime = 1;   // seconds
  float size = 0.25f;
  float gravity = 0;    // units per second squared, downward
  float spread = 360;   // degrees around `direction`
  float direction = 90; // degrees, 90 = up
  Color color;
  int sortingOrder = 50;
  // Run-time state.
  bool playing = false;
  float time = 0;
  float emitDebt = 0;
  ParticleList particles;
};

struct Keyframe {
  float t = 0, v = 0;
};

// One animated property of the object or one of its descendants.
struct AnimTrack {
  std::string path;      // "" for the object itself, else a child path "a/b"
  std::string property;  // position.x|y|z, rotation.z, scale.x|y, alpha, active
  std::vector<Keyframe> keys;
};

struct AnimEvent {
  float time = 0;
  std::string method;
};

struct AnimClip {
  float length = 1;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;
};

struct Animator {
  std::map<std::string, AnimClip> states;
  std::string defaultState;  // played at load and after ResetAnimator; may be empty
  bool enabled = true;
  // Run-time state.
  std::string current;
  float time = 0;
  bool finished = false;
  struct Pose {
    ObjectId id;
    Vec3 pos, rot, scale;
    float alpha;
    bool active;
  };
  std::vector<Pose> defaultPose;  // taken at load
};

struct Text {
  std::string text;
  float size = 0.6f;  // line height in units
  Color color{0.23f, 0.18f, 0.18f, 1};
  int sortingOrder = 100;
  std::string align = "center";  // left|center|right
  float wrap = 0;                // wrap width in units, 0 = no wrapping
};

struct ProgressBar {
  float value = 0;  // 0..1
  Vec2 size{6, 0.6f};
  Color fill{0.48f, 0.79f, 0.44f, 1};
  Color back{1, 1, 1, 0.8f};
  int sortingOrder = 100;
};

struct Camera {
  float size = 5;  // half the view height in units
  float aspect = 16.0f / 9.0f;
  Color background{0.56f, 0.82f, 0.99f, 1};
  bool main = true;
};

}  // namespace host
