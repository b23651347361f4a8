#pragma once
// Tween requests as the game writes them: kind, target values for some axes,
// then the options in the order of a tween line (t, speed, d, ease, loop, then).
//
//   Move(obj, {.x = 13.65f, .y = -1.05f}, {.t = 0.5f, .d = 0.3f, .ease = Ease::Linear, .then = "kaandiOut"});
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

enum class TweenKind : uint8_t { Move, Scale, Rotate, Punch };

enum class Ease : uint8_t {
  Default,  // the service's default curve
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBounce, OutBounce, InOutBounce,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  Spring,
  Punch,
};

enum class Loop : uint8_t { None, Loop, PingPong };

// Target values; an axis left empty keeps its value. `local`: the values are
// local coordinates (move only). The empty initialisers keep GCC 12's
// -Wmissing-field-initializers quiet for lines such as {.y = -25.194f}.
struct Axes {
  std::optional<float> x{}, y{}, z{};
  bool local = false;
};

struct TweenOpts {
  float t = 0;      // duration, seconds
  float speed = 0;  // units or degrees per second; when > 0 it replaces t (not for punch)
  float d = 0;      // delay, seconds
  Ease ease = Ease::Default;
  Loop loop = Loop::None;
  std::string_view then{};  // completion method on the calling behaviour; empty: none
};

}  // namespace host
