#pragma once
// Value types shared by every host unit.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace host {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

inline float Length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

// A handle names an object or behaviour across frames: the slot index plus the
// generation the slot had when the handle was made. A stale handle resolves to nothing.
struct Handle {
  uint32_t index = UINT32_MAX;
  uint32_t gen = 0;
  bool valid() const { return index != UINT32_MAX; }
  friend bool operator==(Handle, Handle) = default;
};
struct ObjectId : Handle {};
struct BehaviourId : Handle {};

// Thrown when a callback needs something that is not there (object, part, method).
// The host catches it at the boundary of the callback and writes one diagnostic.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A scene file that does not parse or validate.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
