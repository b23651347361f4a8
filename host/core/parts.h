#pragma once
// The optional parts an object may carry. Plain data; the systems that act on
// them live in their own units (physics, input, media, platform).
#include <map>
#include <memory>
#include <optional>
#include <string>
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

struct Particle {
  Vec3 pos, vel;  // in the picture's plane: z stays 0
  float age = 0, life = 1, size = 0.2f, spin = 0, angle = 0;
  Color color;
};

// The most particles one system keeps alive: a scene file's count is bounded
// by it too.
inline constexpr int kMaxParticles = 2000;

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
  std::vector<Particle> particles;  // oldest first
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
