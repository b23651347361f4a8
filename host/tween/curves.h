#pragma once
// Easing curves, inline so that the service's update loop can use them without
// a call per tween. Standard closed forms. Curve clamps v to 0..1; CurveIn01
// is for callers that already know it is in range.
#include <algorithm>
#include <cmath>

#include "host/tween/tween.h"

namespace host::curves {

inline constexpr float kPi = 3.14159265358979f;

// "ease default" is OutQuad: a quick start that settles gently, which suits
// pieces sliding into place. Tweens resolve it once, when they start.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Punch-position tweens that name no curve run their shake on plain time. The
// shake already decays; on easeOutExpo time its peak fell between the first two
// frames of a short punch, so a 0.2 s recoil never showed at 60 fps.
inline constexpr Ease kDefaultPunchEase = Ease::Linear;

inline float OutBounce(float v) {
  // Four parabolic arcs; the arc is picked without branches so that tweens at
  // different points of the curve do not fight the branch predictor.
  constexpr float n = 7.5625f, d = 2.75f;
  static constexpr float off[4] = {0.0f, 1.5f / d, 2.25f / d, 2.625f / d};
  static constexpr float add[4] = {0.0f, 0.75f, 0.9375f, 0.984375f};
  const int i = int(v >= 1.0f / d) + int(v >= 2.0f / d) + int(v >= 2.5f / d);
  const float u = v - off[i];
  return n * u * u + add[i];
}

// The punch shape with amplitude 1: 0 at both ends, a decaying shake between:
// out, back past the start, a little out again. Its first lobe is wide enough
// that the first frame of a 0.2 s punch lands near the peak at 30 fps and up.
inline float PunchShape(float v) {
  if (v <= 0.0f || v >= 1.0f) return 0.0f;
  const float w = 1.0f - v;
  return w * w * std::sin(3.0f * kPi * v);
}

inline float Spring(float v) {
  const float w = 1.0f - v;
  return (std::sin(v * kPi * (0.2f + 2.5f * v * v * v)) * std::pow(w, 2.2f) + v) * (1.0f + 1.2f * w);
}

// For v already in 0..1 (the service's update knows it is).
[[gnu::always_inline]] inline float CurveIn01(Ease e, float v) {
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
  constexpr float c4 = 2.0f * kPi / 3.0f, c5 = 2.0f * kPi / 4.5f;
  switch (e) {
    case Ease::Linear: return v;

    case Ease::InQuad: return v * v;
    case Ease::Default:
      static_assert(kDefaultEase == Ease::OutQuad);
      [[fallthrough]];
    case Ease::OutQuad: { const float w = 1.0f - v; return 1.0f - w * w; }
    case Ease::InOutQuad: {
      if (v < 0.5f) return 2.0f * v * v;
      const float w = 2.0f - 2.0f * v;
      return 1.0f - w * w * 0.5f;
    }

    case Ease::InCubic: return v * v * v;
    case Ease::OutCubic: { const float w = 1.0f - v; return 1.0f - w * w * w; }
    case Ease::InOutCubic: {
      if (v < 0.5f) return 4.0f * v * v * v;
      const float w = 2.0f - 2.0f * v;
      return 1.0f - w * w * w * 0.5f;
    }

    case Ease::InQuart: return v * v * v * v;
    case Ease::OutQuart: { const float w = 1.0f - v; return 1.0f - w * w * w * w; }
    case Ease::InOutQuart: {
      if (v < 0.5f) return 8.0f * v * v * v * v;
      const float w = 2.0f - 2.0f * v;
      return 1.0f - w * w * w * w * 0.5f;
    }

    case Ease::InQuint: return v * v * v * v * v;
    case Ease::OutQuint: { const float w = 1.0f - v; return 1.0f - w * w * w * w * w; }
    case Ease::InOutQuint: {
      if (v < 0.5f) return 16.0f * v * v * v * v * v;
      const float w = 2.0f - 2.0f * v;
      return 1.0f - w * w * w * w * w * 0.5f;
    }

    case Ease::InSine: return 1.0f - std::cos(v * kPi * 0.5f);
    case Ease::OutSine: return std::sin(v * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * v) - 1.0f) * 0.5f;

    case Ease::InExpo: return v == 0.0f ? 0.0f : std::exp2(10.0f * v - 10.0f);
    case Ease::OutExpo: return v == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * v);
    case Ease::InOutExpo:
      if (v == 0.0f || v == 1.0f) return v;
      return v < 0.5f ? std::exp2(20.0f * v - 10.0f) * 0.5f : (2.0f - std::exp2(-20.0f * v + 10.0f)) * 0.5f;

    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - v * v);
    case Ease::OutCirc: { const float w = v - 1.0f; return std::sqrt(1.0f - w * w); }
    case Ease::InOutCirc: {
      if (v < 0.5f) { const float w = 2.0f * v; return (1.0f - std::sqrt(1.0f - w * w)) * 0.5f; }
      const float w = 2.0f - 2.0f * v;
      return (std::sqrt(1.0f - w * w) + 1.0f) * 0.5f;
    }

    case Ease::InBounce: return 1.0f - OutBounce(1.0f - v);
    case Ease::OutBounce: return OutBounce(v);
    case Ease::InOutBounce:
      return v < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * v)) * 0.5f : (1.0f + OutBounce(2.0f * v - 1.0f)) * 0.5f;

    case Ease::InBack: return c3 * v * v * v - c1 * v * v;
    case Ease::OutBack: { const float w = v - 1.0f; return 1.0f + c3 * w * w * w + c1 * w * w; }
    case Ease::InOutBack: {
      if (v < 0.5f) { const float w = 2.0f * v; return w * w * ((c2 + 1.0f) * w - c2) * 0.5f; }
      const float w = 2.0f * v - 2.0f;
      return (w * w * ((c2 + 1.0f) * w + c2) + 2.0f) * 0.5f;
    }

    case Ease::InElastic:
      if (v == 0.0f || v == 1.0f) return v;
      return -std::exp2(10.0f * v - 10.0f) * std::sin((10.0f * v - 10.75f) * c4);
    case Ease::OutElastic:
      if (v == 0.0f || v == 1.0f) return v;
      return std::exp2(-10.0f * v) * std::sin((10.0f * v - 0.75f) * c4) + 1.0f;
    case Ease::InOutElastic:
      if (v == 0.0f || v == 1.0f) return v;
      return v < 0.5f ? -(std::exp2(20.0f * v - 10.0f) * std::sin((20.0f * v - 11.125f) * c5)) * 0.5f
                      : std::exp2(-20.0f * v + 10.0f) * std::sin((20.0f * v - 11.125f) * c5) * 0.5f + 1.0f;

    case Ease::Spring: return Spring(v);
    case Ease::Punch: return PunchShape(v);
  }
  return v;
}

inline float Curve(Ease e, float v) { return CurveIn01(e, std::min(std::max(v, 0.0f), 1.0f)); }

}  // namespace host::curves
