#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "game/effects/BlinkEffect.h"
#include "tests/game/interaction_fixture.h"

using fixture::ExpectVec;
using fixture::Stage;
using host::Vec3;

namespace {

std::unique_ptr<Stage> EffectScene(const std::string& kind, float dt, const std::string& extra = "",
                                   uint64_t seed = 1) {
  return std::make_unique<Stage>(fixture::DragScene(R"([
    {"name": "thing", "position": [1, 2, 3], "scale": [1, 1.5], "sprite": {"color": [1, 1, 1, 0.5]},
     "behaviours": [")" + kind + R"("])" + extra + R"(}
  ])"),
                                 dt, seed);
}

// The arrow bobs 0.2 away and back on easeOutSine, half a second each way;
// each leg runs from (or back to) the place it stood when the effect started.
float Bob(float t) {
  const float leg = 0.5f;
  int n = static_cast<int>(std::floor(t / leg + 1e-4f));
  float u = (t - n * leg) / leg;
  if (n % 2 == 1) u = 1 - u;
  return std::sin(u * std::numbers::pi_v<float> / 2);
}

TEST(ArrowEffects, BobAwayAndBackOnTheZeroPlane) {
  struct Case {
    const char* kind;
    float dx, dy;
  };
  for (Case c : {Case{"UpArrowEffect", 0, 0.2f}, Case{"DownArrowEffect", 0, -0.2f}, Case{"LeftArrowEffect", 0.2f, 0},
                 Case{"RightArrowEffect", -0.2f, 0}}) {
    SCOPED_TRACE(c.kind);
    auto s = EffectScene(c.kind, 0.125f);
    int frames = 0;
    for (int at : {1, 2, 3, 4, 6, 8, 10, 12, 16}) {
      s->Frame(at - frames);
      frames = at;
      const float t = at * 0.125f, e = Bob(t);
      SCOPED_TRACE(t);
      // z goes from 3 to 0 on the way out and comes back with the rest.
      ExpectVec(host::GetPosition("thing"), {1 + c.dx * e, 2 + c.dy * e, 3 - 3 * e});
    }
    EXPECT_TRUE(s->diags.empty());
  }
}

TEST(ArrowEffects, WidthPulsesAtATenthOfAUnitPerSecond) {
  auto s = EffectScene("ArrowEffect", 1.0f / 100);
  // 0.02 of scale at 0.1 per second: 0.2 s each way; only x changes.
  for (int frame = 1; frame <= 100; ++frame) {
    s->Frame();
    const float t = frame / 100.0f;
    const float phase = std::fmod(t, 0.4f);
    const float tri = phase <= 0.2f ? phase / 0.2f : (0.4f - phase) / 0.2f;
    SCOPED_TRACE(t);
    ExpectVec(host::GetLocalScale("thing"), {1 - 0.02f * tri, 1.5f, 1}, 2e-5f);
  }
}

TEST(ButtonEffects, ScaleButtonSpringsToOnePointOneAndBack) {
  auto s = EffectScene("ScaleBtnEffect", 0.125f);
  // easeOutElastic at 0.25, 0.5, 0.75, 1 of a leg; the way back retraces it.
  const float out[] = {0.911611652f, 1.015625f, 1.00552427f, 1.0f};
  const float e[] = {out[0], out[1], out[2], out[3], out[2], out[1], out[0], 0, out[0], out[1]};
  for (int i = 0; i < 10; ++i) {
    s->Frame();
    SCOPED_TRACE(i + 1);
    // x from 1 and y from 1.5, both to 1.1; z keeps its scale.
    ExpectVec(host::GetLocalScale("thing"), {1 + 0.1f * e[i], 1.5f - 0.4f * e[i], 1});
  }
}

TEST(ButtonEffects, ButtonRocksBetweenPlusAndMinusFiveDegrees) {
  struct Case {
    float startZ;
  };
  for (Case c : {Case{0}, Case{10}}) {
    SCOPED_TRACE(c.startZ);
    auto s = EffectScene("ButtonEffect", 1.0f / 90, R"(, "rotation": )" + std::to_string(c.startZ));
    // Turned by +5 at once, then at 45 degrees per second to -5 and back.
    const float from = c.startZ + 5, span = from + 5, leg = span / 45;
    for (int frame = 1; frame <= 120; ++frame) {
      s->Frame();
      const float t = frame / 90.0f;
      const float phase = std::fmod(t, 2 * leg);
      const float done = phase <= leg ? phase / leg : (2 * leg - phase) / leg;
      ASSERT_NEAR(host::GetRotation("thing").z, from - span * done, 2e-3f) << "at " << t;
    }
  }
}

// Frame k runs at k/32 s; a wait of 0.2 s ends in the first frame at or after it.
TEST(FlashEffects, ReadyShowsAndHidesForAFifthOfASecondEach) {
  auto s = EffectScene("ReadyEffect", 1.0f / 32);
  std::string got;
  for (int k = 0; k < 42; ++k) {
    s->Frame();
    const float a = s->Alpha("thing");
    got += a == 1 ? '#' : (a == 0 ? '.' : '?');
  }
  // Untouched for the first wait, then 7 frames (0.219 s) shown, 7 hidden, ...
  EXPECT_EQ(got, "???????#######.......#######.......#######");
}

struct BlinkTrace {
  std::vector<double> toggles;  // game time of each change, the first at start
  std::vector<float> delays;    // the delay drawn at each change
};

BlinkTrace RunBlink(uint64_t seed) {
  const float dt = 1.0f / 64;
  auto s = EffectScene("BlinkEffect", dt, "", seed);
  BlinkTrace tr;
  float lastAlpha = 0.5f;
  for (int k = 0; k < 64 * 4; ++k) {
    const double now = s->h.time();
    s->Frame();
    auto* blink = host::GetComponent<BlinkEffect>("thing");
    const float a = s->Alpha("thing");
    if (a != lastAlpha) {
      // Hidden first, then strictly alternating.
      EXPECT_EQ(a, tr.toggles.size() % 2 == 0 ? 0 : 1) << "change " << tr.toggles.size();
      tr.toggles.push_back(now);
      tr.delays.push_back(blink->time);
      lastAlpha = a;
    }
  }
  EXPECT_TRUE(s->diags.empty());
  return tr;
}

TEST(FlashEffects, BlinkWaitsTheDelaysItDrawsFromTheSeededGenerator) {
  const BlinkTrace tr = RunBlink(7);
  ASSERT_GE(tr.toggles.size(), 4u);
  EXPECT_EQ(tr.toggles[0], 0);  // hidden at once
  for (size_t i = 0; i < tr.delays.size(); ++i) {
    EXPECT_GE(tr.delays[i], 0.0f);
    EXPECT_LT(tr.delays[i], 1.0f);
  }
  // Each change comes in the first frame at or after the previous one plus its delay.
  const double dt = 1.0 / 64;
  for (size_t i = 1; i < tr.toggles.size(); ++i) {
    const double due = tr.toggles[i - 1] + tr.delays[i - 1];
    SCOPED_TRACE(i);
    EXPECT_GE(tr.toggles[i] + 1e-9, due);
    EXPECT_LT(tr.toggles[i], std::max(due, tr.toggles[i - 1] + dt) + dt - 1e-9);
  }

  // Same seed, same blinking; another seed, other delays.
  const BlinkTrace again = RunBlink(7);
  EXPECT_EQ(again.toggles, tr.toggles);
  EXPECT_EQ(again.delays, tr.delays);
  EXPECT_NE(RunBlink(8).delays, tr.delays);
}

}  // namespace
