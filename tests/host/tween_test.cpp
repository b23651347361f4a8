#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/core/boundary.h"
#include "host/core/world.h"
#include "host/tween/service.h"

using namespace host;

namespace {

struct TweenProbe : Behaviour {
  int done = 0;
  int other = 0;
  std::function<void()> hook;  // run by Hook, for completions that act on the service
  void Done() { ++done; }
  void Other() { ++other; }
  void Hook() {
    ++done;
    if (hook) hook();
  }
};

static Register<TweenProbe> reg("TweenProbe", [](auto& k) {
  k.Method("Done", &TweenProbe::Done);
  k.Method("Other", &TweenProbe::Other);
  k.Method("Hook", &TweenProbe::Hook);
});

constexpr float kDt = 0.125f;  // exact in binary, so frame sums land on durations

class Tweens : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDiagSink([this](const std::string& s) { diags.push_back(s); });
    scriptObj = world.Create("script");
    probe = &static_cast<TweenProbe&>(world.Attach(*world.Get(scriptObj), *Kinds::Get().Find("TweenProbe")));
    obj = world.Create("box");
  }
  void TearDown() override { SetDiagSink(nullptr); }

  Object& O(ObjectId id) { return *world.Get(id); }
  void Run(int frames, float dt = kDt) {
    for (int i = 0; i < frames; ++i) tw.Update(dt);
  }
  void Start(TweenKind k, ObjectId id, Axes a, TweenOpts o) { tw.Start(k, id, a, o, probe->id()); }

  World world;
  TweenService tw{world};
  ObjectId scriptObj, obj;
  TweenProbe* probe = nullptr;
  std::vector<std::string> diags;
};

void ExpectVec(Vec3 got, Vec3 want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// Reference values from the standard closed forms, worked out once in double
// precision outside this code.
TEST(Easing, CurvesMatchReferenceValues) {
  struct Row {
    const char* name;
    Ease e;
    float v[5];  // at 0, 0.25, 0.5, 0.75, 1
  };
  const Row rows[] = {
      {"Default", Ease::Default, {0, 0.4375, 0.75, 0.9375, 1}},
      {"Linear", Ease::Linear, {0, 0.25, 0.5, 0.75, 1}},
      {"InQuad", Ease::InQuad, {0, 0.0625, 0.25, 0.5625, 1}},
      {"OutQuad", Ease::OutQuad, {0, 0.4375, 0.75, 0.9375, 1}},
      {"InOutQuad", Ease::InOutQuad, {0, 0.125, 0.5, 0.875, 1}},
      {"InCubic", Ease::InCubic, {0, 0.015625, 0.125, 0.421875, 1}},
      {"OutCubic", Ease::OutCubic, {0, 0.578125, 0.875, 0.984375, 1}},
      {"InOutCubic", Ease::InOutCubic, {0, 0.0625, 0.5, 0.9375, 1}},
      {"InQuart", Ease::InQuart, {0, 0.00390625, 0.0625, 0.31640625, 1}},
      {"OutQuart", Ease::OutQuart, {0, 0.68359375, 0.9375, 0.99609375, 1}},
      {"InOutQuart", Ease::InOutQuart, {0, 0.03125, 0.5, 0.96875, 1}},
      {"InQuint", Ease::InQuint, {0, 0.0009765625, 0.03125, 0.237304688, 1}},
      {"OutQuint", Ease::OutQuint, {0, 0.762695312, 0.96875, 0.999023438, 1}},
      {"InOutQuint", Ease::InOutQuint, {0, 0.015625, 0.5, 0.984375, 1}},
      {"InSine", Ease::InSine, {0, 0.0761204675, 0.292893219, 0.617316568, 1}},
      {"OutSine", Ease::OutSine, {0, 0.382683432, 0.707106781, 0.923879533, 1}},
      {"InOutSine", Ease::InOutSine, {0, 0.146446609, 0.5, 0.853553391, 1}},
      {"InExpo", Ease::InExpo, {0, 0.00552427173, 0.03125, 0.176776695, 1}},
      {"OutExpo", Ease::OutExpo, {0, 0.823223305, 0.96875, 0.994475728, 1}},
      {"InOutExpo", Ease::InOutExpo, {0, 0.015625, 0.5, 0.984375, 1}},
      {"InCirc", Ease::InCirc, {0, 0.0317541634, 0.133974596, 0.338562172, 1}},
      {"OutCirc", Ease::OutCirc, {0, 0.661437828, 0.866025404, 0.968245837, 1}},
      {"InOutCirc", Ease::InOutCirc, {0, 0.0669872981, 0.5, 0.933012702, 1}},
      {"InBounce", Ease::InBounce, {0, 0.02734375, 0.234375, 0.52734375, 1}},
      {"OutBounce", Ease::OutBounce, {0, 0.47265625, 0.765625, 0.97265625, 1}},
      {"InOutBounce", Ease::InOutBounce, {0, 0.1171875, 0.5, 0.8828125, 1}},
      {"InBack", Ease::InBack, {0, -0.0641365625, -0.0876975, 0.182590312, 1}},
      {"OutBack", Ease::OutBack, {0, 0.817409688, 1.0876975, 1.06413656, 1}},
      {"InOutBack", Ease::InOutBack, {0, -0.0996818437, 0.5, 1.09968184, 1}},
      {"InElastic", Ease::InElastic, {0, -0.00552427173, -0.015625, 0.0883883476, 1}},
      {"OutElastic", Ease::OutElastic, {0, 0.911611652, 1.015625, 1.00552427, 1}},
      {"InOutElastic", Ease::InOutElastic, {0, 0.0119694444, 0.5, 0.988030556, 1}},
      {"Spring", Ease::Spring, {0, 0.663336709, 1.0510158, 0.986345141, 1}},
      {"Punch", Ease::Punch, {0, 0.397747564, -0.25, 0.0441941738, 0}},
  };
  const float at[5] = {0, 0.25f, 0.5f, 0.75f, 1};
  for (const Row& r : rows)
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(Evaluate(r.e, at[i]), r.v[i], 2e-6) << r.name << " at " << at[i];
}

TEST(Easing, TimeOutsideTheRangeIsClamped) {
  EXPECT_EQ(Evaluate(Ease::OutBounce, 1.5f), 1.0f);
  EXPECT_EQ(Evaluate(Ease::InBack, -0.5f), 0.0f);
  EXPECT_NEAR(Evaluate(Ease::Spring, 2.0f), 1.0f, 1e-6);
}

// Move, scale and rotate with a speed: duration = distance / speed, replacing t.
TEST_F(Tweens, SpeedGivesTheDuration) {
  struct Case {
    const char* name;
    TweenKind kind;
    Vec3 startVal;
    Axes target;
    float speed;
    int frames;  // at kDt
    Vec3 end;
  };
  const Case cases[] = {
      {"move", TweenKind::Move, {0, 0, 0}, {.x = 3, .y = 4}, 5, 8, {3, 4, 0}},
      {"move z only", TweenKind::Move, {1, 1, 1}, {.z = -1}, 1, 16, {1, 1, -1}},
      {"scale", TweenKind::Scale, {1, 1, 1}, {.x = 4, .y = 5}, 2.5f, 16, {4, 5, 1}},
      {"rotate", TweenKind::Rotate, {0, 0, 0}, {.z = 90}, 45, 16, {0, 0, 90}},
      // The shortest way is 20 degrees, not 340.
      {"rotate across 180", TweenKind::Rotate, {0, 0, 170}, {.z = -170}, 10, 16, {0, 0, 190}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& o = O(obj);
    o.SetLocalPosition({});
    o.SetLocalEuler({});
    o.SetLocalScale({1, 1, 1});
    if (c.kind == TweenKind::Move) o.SetLocalPosition(c.startVal);
    if (c.kind == TweenKind::Scale) o.SetLocalScale(c.startVal);
    if (c.kind == TweenKind::Rotate) o.SetLocalEuler(c.startVal);
    probe->done = 0;
    Start(c.kind, obj, c.target, {.t = 100, .speed = c.speed, .ease = Ease::Linear, .then = "Done"});
    Run(c.frames - 1);
    EXPECT_EQ(probe->done, 0);
    Run(1);
    EXPECT_EQ(probe->done, 1);
    Vec3 got = c.kind == TweenKind::Move ? o.localPosition() : c.kind == TweenKind::Scale ? o.localScale() : o.localEuler();
    ExpectVec(got, c.end);
    EXPECT_EQ(tw.Count(), 0u);
  }
}

TEST_F(Tweens, PunchIgnoresSpeedAndZeroDistanceEndsAtOnce) {
  Start(TweenKind::Punch, obj, {.x = 1}, {.t = 0.5f, .speed = 1000, .then = "Done"});
  Run(3);
  EXPECT_EQ(probe->done, 0);
  Run(1);
  EXPECT_EQ(probe->done, 1);

  O(obj).SetLocalPosition({2, 0, 0});
  Start(TweenKind::Move, obj, {.x = 2}, {.t = 5, .speed = 3, .then = "Done"});
  Run(1);
  EXPECT_EQ(probe->done, 2);
}

TEST_F(Tweens, StartValuesAreReadWhenTheDelayEnds) {
  Start(TweenKind::Move, obj, {.x = 10}, {.t = 1, .d = 0.5f, .ease = Ease::Linear, .then = "Done"});
  Run(2);
  EXPECT_EQ(O(obj).localPosition().x, 0);  // still waiting
  O(obj).SetLocalPosition({6, 0, 0});    // something else moves it meanwhile
  Run(2);                                 // the delay ends: the start is 6
  EXPECT_NEAR(O(obj).localPosition().x, 6, 1e-5);
  Run(4);
  EXPECT_NEAR(O(obj).localPosition().x, 8, 1e-5);
  Run(4);
  EXPECT_EQ(O(obj).localPosition().x, 10);
  EXPECT_EQ(probe->done, 1);
}

TEST_F(Tweens, TimeLeftOverFromTheDelayCounts) {
  // 3/16 s of delay ends 1/16 s into the second frame.
  Start(TweenKind::Move, obj, {.x = 8}, {.t = 0.5f, .d = 0.1875f, .ease = Ease::Linear});
  Run(2);
  EXPECT_NEAR(O(obj).localPosition().x, 1, 1e-5);
}

TEST_F(Tweens, ZeroDurationEndsWhenTheDelayEnds) {
  Start(TweenKind::Scale, obj, {.x = 2, .y = 2}, {.t = 0, .d = 0.25f, .then = "Done"});
  Run(1);
  EXPECT_EQ(probe->done, 0);
  Run(1);
  EXPECT_EQ(probe->done, 1);
  ExpectVec(O(obj).localScale(), {2, 2, 1}, 0);
}

TEST_F(Tweens, LargeFrameLandsExactlyOnTheTarget) {
  Start(TweenKind::Move, obj, {.x = 0.3f, .y = -25.194f}, {.t = 0.7f, .ease = Ease::OutBounce, .then = "Done"});
  Run(1, 5.0f);
  EXPECT_EQ(O(obj).localPosition().x, 0.3f);
  EXPECT_EQ(O(obj).localPosition().y, -25.194f);
  EXPECT_EQ(probe->done, 1);
  Run(3);
  EXPECT_EQ(probe->done, 1);
}

TEST_F(Tweens, LoopRestartsAndCallsItsMethodEveryCycle) {
  Start(TweenKind::Move, obj, {.x = 4}, {.t = 0.5f, .ease = Ease::Linear, .loop = Loop::Loop, .then = "Done"});
  Run(2);
  EXPECT_NEAR(O(obj).localPosition().x, 2, 1e-5);
  Run(2);
  EXPECT_EQ(probe->done, 1);
  Run(1);
  EXPECT_NEAR(O(obj).localPosition().x, 1, 1e-5);  // back from the start value
  Run(15);
  EXPECT_EQ(probe->done, 5);
  EXPECT_EQ(tw.Count(), 1u);  // never ends
  // One long frame: two more cycles and a quarter, the extra time carried on.
  Run(1, 1.125f);
  EXPECT_EQ(probe->done, 7);
  EXPECT_NEAR(O(obj).localPosition().x, 1, 1e-5);
}

TEST_F(Tweens, PingPongCallsItsMethodEveryLeg) {
  Start(TweenKind::Move, obj, {.x = 4}, {.t = 0.5f, .ease = Ease::Linear, .loop = Loop::PingPong, .then = "Done"});
  Run(4);
  EXPECT_EQ(O(obj).localPosition().x, 4);
  EXPECT_EQ(probe->done, 1);
  Run(1);
  EXPECT_NEAR(O(obj).localPosition().x, 3, 1e-5);  // on the way back
  Run(3);
  EXPECT_EQ(O(obj).localPosition().x, 0);
  EXPECT_EQ(probe->done, 2);
  Run(12);
  EXPECT_EQ(probe->done, 5);
  EXPECT_EQ(O(obj).localPosition().x, 4);
  EXPECT_EQ(tw.Count(), 1u);
}

TEST_F(Tweens, LoopCyclesPerFrameAreBounded) {
  Start(TweenKind::Move, obj, {.x = 4}, {.t = 0.5f, .loop = Loop::Loop, .then = "Done"});
  Run(1, 10000.0f);
  EXPECT_GT(probe->done, 0);
  EXPECT_LE(probe->done, 100);
  // A zero-length cycle: one per frame.
  probe->done = 0;
  tw.Stop(obj);
  Start(TweenKind::Scale, obj, {.x = 3}, {.t = 0, .loop = Loop::PingPong, .then = "Done"});
  Run(3);
  EXPECT_EQ(probe->done, 3);
}

TEST_F(Tweens, EmptyCompletionCallsNothingAndUnknownOnesAreADiagnostic) {
  Start(TweenKind::Move, obj, {.x = 1}, {.t = 0.25f});
  Run(2);
  EXPECT_TRUE(diags.empty());
  Start(TweenKind::Move, obj, {.x = 2}, {.t = 0.25f, .then = "NoSuchStep"});
  Run(2);
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_NE(diags[0].find("NoSuchStep"), std::string::npos);
  EXPECT_EQ(O(obj).localPosition().x, 2);
}

// A new tween of a running kind: dropped when every argument is the same,
// otherwise it replaces the running one, whose method is never called.
TEST_F(Tweens, SameKindIsDroppedOrReplaced) {
  const Axes baseAxes{.x = 8};
  const TweenOpts base{.t = 1, .ease = Ease::Linear, .then = "Done"};
  struct Case {
    const char* name;
    std::function<void(Axes&, TweenOpts&, BehaviourId&)> change;
    bool replaced;
  };
  BehaviourId other = world.Attach(O(scriptObj), *Kinds::Get().Find("TweenProbe")).id();
  const Case cases[] = {
      {"all equal", [](Axes&, TweenOpts&, BehaviourId&) {}, false},
      {"target", [](Axes& a, TweenOpts&, BehaviourId&) { a.x = 9; }, true},
      {"extra axis", [](Axes& a, TweenOpts&, BehaviourId&) { a.y = 0; }, true},
      {"local", [](Axes& a, TweenOpts&, BehaviourId&) { a.local = true; }, true},
      {"t", [](Axes&, TweenOpts& o, BehaviourId&) { o.t = 2; }, true},
      {"speed", [](Axes&, TweenOpts& o, BehaviourId&) { o.speed = 2; }, true},
      {"ease", [](Axes&, TweenOpts& o, BehaviourId&) { o.ease = Ease::InQuad; }, true},
      {"loop", [](Axes&, TweenOpts& o, BehaviourId&) { o.loop = Loop::PingPong; }, true},
      {"then", [](Axes&, TweenOpts& o, BehaviourId&) { o.then = "Other"; }, true},
      {"caller", [&](Axes&, TweenOpts&, BehaviourId& c) { c = other; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tw.Clear();
    O(obj).SetLocalPosition({});
    probe->done = probe->other = 0;
    tw.Start(TweenKind::Move, obj, baseAxes, base, probe->id());
    Run(4);  // halfway: x = 4
    Axes a = baseAxes;
    TweenOpts o = base;
    BehaviourId caller = probe->id();
    c.change(a, o, caller);
    tw.Start(TweenKind::Move, obj, a, o, caller);
    EXPECT_EQ(tw.Count(), 1u);
    if (!c.replaced) {
      Run(4);  // the first one ends on time
      EXPECT_EQ(probe->done, 1);
      EXPECT_EQ(O(obj).localPosition().x, 8);
    } else {
      Run(4);
      EXPECT_EQ(probe->done, 0);  // the replaced one never completes
      EXPECT_NE(O(obj).localPosition().x, 8);
    }
  }
}

TEST_F(Tweens, ReplacementRunsFromWhereTheOldOneStopped) {
  Start(TweenKind::Move, obj, {.x = 8}, {.t = 1, .ease = Ease::Linear, .then = "Other"});
  Run(4);
  Start(TweenKind::Move, obj, {.x = 0}, {.t = 0.5f, .ease = Ease::Linear, .then = "Done"});
  Run(2);
  EXPECT_NEAR(O(obj).localPosition().x, 2, 1e-5);
  Run(2);
  EXPECT_EQ(O(obj).localPosition().x, 0);
  EXPECT_EQ(probe->done, 1);
  EXPECT_EQ(probe->other, 0);
}

TEST_F(Tweens, ConflictIsCheckedWhenTheDelayEnds) {
  Start(TweenKind::Move, obj, {.x = 8}, {.t = 1, .ease = Ease::Linear, .then = "Other"});
  Start(TweenKind::Move, obj, {.y = 8}, {.t = 1, .d = 0.5f, .ease = Ease::Linear, .then = "Done"});
  EXPECT_EQ(tw.Count(), 2u);
  Run(3);
  EXPECT_NEAR(O(obj).localPosition().x, 3, 1e-5);  // the first still runs during the delay
  Run(1);
  EXPECT_EQ(tw.Count(), 1u);
  Run(4);
  EXPECT_NEAR(O(obj).localPosition().x, 4, 1e-5);  // stopped where it was
  Run(4);
  EXPECT_EQ(O(obj).localPosition().y, 8);
  EXPECT_EQ(probe->other, 0);
  EXPECT_EQ(probe->done, 1);
}

TEST_F(Tweens, DifferentKindsRunTogether) {
  Start(TweenKind::Move, obj, {.x = 2}, {.t = 0.5f, .then = "Done"});
  Start(TweenKind::Scale, obj, {.x = 2}, {.t = 0.5f, .then = "Done"});
  Start(TweenKind::Rotate, obj, {.z = 45}, {.t = 0.5f, .then = "Done"});
  Run(4);
  EXPECT_EQ(probe->done, 3);
  EXPECT_EQ(O(obj).localPosition().x, 2);
  EXPECT_EQ(O(obj).localScale().x, 2);
  EXPECT_EQ(O(obj).localEuler().z, 45);
}

TEST_F(Tweens, MixedCurvesSideBySide) {
  const Ease eases[] = {Ease::Linear, Ease::OutBounce, Ease::OutBounce, Ease::InQuad, Ease::Linear};
  std::vector<ObjectId> objs;
  for (Ease e : eases) {
    objs.push_back(world.Create("o"));
    Start(TweenKind::Move, objs.back(), {.x = 8}, {.t = 1, .ease = e});
  }
  Run(3);
  for (size_t i = 0; i < objs.size(); ++i)
    EXPECT_NEAR(O(objs[i]).localPosition().x, 8 * Evaluate(eases[i], 0.375f), 1e-5) << i;
}

TEST_F(Tweens, RotateTakesTheShortestWayPerAxis) {
  struct Case {
    float start, end, want;
  };
  const Case cases[] = {
      {0, -1080, -720}, {170, -170, 190}, {-170, 170, -190}, {10, 90, 90},   {0, 180, 180},
      {0, 181, -179},   {0, -180, -180},  {-90, 100, -260},  {350, 10, 370}, {0, 540, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.end));
    O(obj).SetLocalEuler({c.start, -c.start, c.start});
    Start(TweenKind::Rotate, obj, {.x = c.end, .z = c.end}, {.t = 0.25f});
    Run(2);
    EXPECT_EQ(O(obj).localEuler().x, c.want);
    EXPECT_EQ(O(obj).localEuler().y, -c.start);  // not named: untouched
    EXPECT_EQ(O(obj).localEuler().z, c.want);
  }
}

TEST_F(Tweens, RotateIsInWorldAngles) {
  ObjectId parent = world.Create("parent");
  ObjectId child = world.Create("child", parent);
  O(parent).SetLocalEuler({0, 0, 30});
  Start(TweenKind::Rotate, child, {.z = 90}, {.t = 0.25f, .ease = Ease::Linear});
  Run(2);
  EXPECT_NEAR(world.WorldEuler(O(child)).z, 90, 1e-4);
  EXPECT_NEAR(O(child).localEuler().z, 60, 1e-4);
}

TEST_F(Tweens, PauseKeepsProgressAndResumeGoesOn) {
  Start(TweenKind::Move, obj, {.x = 8}, {.t = 1, .ease = Ease::Linear, .then = "Done"});
  Start(TweenKind::Scale, obj, {.x = 3}, {.t = 0.25f, .d = 0.5f, .then = "Done"});
  Run(2);
  tw.Pause(obj);
  Run(40);
  EXPECT_NEAR(O(obj).localPosition().x, 2, 1e-5);
  EXPECT_EQ(O(obj).localScale().x, 1);  // the delay waits too
  EXPECT_EQ(probe->done, 0);
  tw.Resume(obj);
  Run(4);
  EXPECT_EQ(O(obj).localScale().x, 3);
  EXPECT_EQ(probe->done, 1);
  EXPECT_NEAR(O(obj).localPosition().x, 6, 1e-5);
  Run(2);
  EXPECT_EQ(probe->done, 2);
}

TEST_F(Tweens, PauseTouchesOnlyThatObject) {
  ObjectId b = world.Create("b");
  Start(TweenKind::Move, obj, {.x = 8}, {.t = 1, .ease = Ease::Linear});
  Start(TweenKind::Move, b, {.x = 8}, {.t = 1, .ease = Ease::Linear});
  tw.Pause(obj);
  Run(4);
  EXPECT_EQ(O(obj).localPosition().x, 0);
  EXPECT_NEAR(O(b).localPosition().x, 4, 1e-5);
}

TEST_F(Tweens, StopCallsNothing) {
  Start(TweenKind::Move, obj, {.x = 8}, {.t = 1, .ease = Ease::Linear, .then = "Done"});
  Start(TweenKind::Rotate, obj, {.z = 8}, {.t = 1, .loop = Loop::Loop, .then = "Done"});
  Start(TweenKind::Scale, obj, {.x = 8}, {.t = 1, .d = 2, .then = "Done"});
  Run(4);
  tw.Stop(obj);
  EXPECT_EQ(tw.Count(), 0u);
  Run(40);
  EXPECT_EQ(probe->done, 0);
  EXPECT_NEAR(O(obj).localPosition().x, 4, 1e-5);  // stays where it was
  EXPECT_EQ(O(obj).localScale().x, 1);
}

TEST_F(Tweens, LocalAndWorldMovesUnderAMovingParent) {
  ObjectId parent = world.Create("parent");
  ObjectId local = world.Create("local", parent);
  ObjectId glob = world.Create("global", parent);
  O(parent).SetLocalPosition({10, 0, 0});
  Start(TweenKind::Move, local, {.x = 5, .local = true}, {.t = 1, .ease = Ease::Linear});
  Start(TweenKind::Move, glob, {.x = 5}, {.t = 1, .ease = Ease::Linear});
  Run(4);
  O(parent).SetLocalPosition({20, 0, 0});
  Run(2);
  EXPECT_NEAR(O(local).localPosition().x, 3.75f, 1e-5);  // local values follow the parent
  EXPECT_NEAR(world.WorldPosition(O(local)).x, 23.75f, 1e-4);
  EXPECT_NEAR(world.WorldPosition(O(glob)).x, 6.25f, 1e-4);  // world values do not
  Run(2);
  EXPECT_EQ(O(local).localPosition().x, 5);
  EXPECT_NEAR(world.WorldPosition(O(glob)).x, 5, 1e-4);
  EXPECT_NEAR(O(glob).localPosition().x, -15, 1e-4);
}

// World moves under chains of turned, scaled parents of every depth, while an
// ancestor (the top one, or the one just above) changes between frames: the
// child lands where the world values say, not where a stale chain would put it.
TEST_F(Tweens, WorldMovesFollowEveryAncestorOfTheChain) {
  for (int depth : {1, 2, 4, 5, 7}) {
    for (bool top : {true, false}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + (top ? ", top moves" : ", nearest moves"));
      tw.Clear();
      std::vector<ObjectId> chain;
      for (int k = 0; k < depth; ++k) {
        chain.push_back(world.Create("link", k ? chain.back() : ObjectId{}));
        Object& l = O(chain.back());
        l.SetLocalPosition({1, 0.5f, 0});
        l.SetLocalEuler({0, 0, 20});
        l.SetLocalScale({1.25f, 0.8f, 1});
      }
      ObjectId child = world.Create("child", chain.back());
      Start(TweenKind::Move, child, {.x = 3, .y = -2}, {.t = 1, .ease = Ease::Linear});
      const Vec3 from = world.WorldPosition(O(child));
      Object& moving = O(top ? chain.front() : chain.back());
      for (int f = 1; f <= 7; ++f) {
        Run(1);
        const float e = static_cast<float>(f) * kDt;
        ExpectVec(world.WorldPosition(O(child)), {from.x + (3 - from.x) * e, from.y + (-2 - from.y) * e, from.z},
                  1e-3f);
        { Vec3 v = moving.localPosition(); v.x += 0.5f; moving.SetLocalPosition(v); }
        { Vec3 v = moving.localEuler(); v.z += 7; moving.SetLocalEuler(v); }
        { Vec3 v = moving.localScale(); v.y *= 1.1f; moving.SetLocalScale(v); }
      }
    }
  }
}

TEST_F(Tweens, PartialAxisMoveLeavesTheOtherAxes) {
  O(obj).SetLocalPosition({1, 2, 3});
  Start(TweenKind::Move, obj, {.y = -25.194f}, {.t = 0.5f});
  Run(2);
  { Vec3 v = O(obj).localPosition(); v.x = 7; O(obj).SetLocalPosition(v); }  // someone else drives x meanwhile
  Run(2);
  EXPECT_EQ(O(obj).localPosition().x, 7);
  EXPECT_EQ(O(obj).localPosition().y, -25.194f);
  EXPECT_EQ(O(obj).localPosition().z, 3);

  ObjectId parent = world.Create("parent");
  ObjectId child = world.Create("child", parent);
  O(parent).SetLocalPosition({0, 10, 0});
  O(parent).SetLocalScale({2, 2, 1});
  O(child).SetLocalPosition({1, 1, 0});  // world (2, 12, 0)
  Start(TweenKind::Move, child, {.x = 6}, {.t = 0.25f});
  Run(2);
  ExpectVec(world.WorldPosition(O(child)), {6, 12, 0});
}

TEST_F(Tweens, PunchAddsOnTopAndEndsWithNoOffset) {
  Start(TweenKind::Move, obj, {.x = 8}, {.t = 1, .ease = Ease::Linear});
  Start(TweenKind::Punch, obj, {.y = 2}, {.t = 1, .ease = Ease::Linear});
  auto frame = [&] {
    { Vec3 v = O(obj).localPosition(); v.y += 0.5f; O(obj).SetLocalPosition(v); }  // a script drifting the object up
    tw.Update(kDt);
  };
  frame();
  frame();
  EXPECT_NEAR(O(obj).localPosition().x, 2, 1e-5);
  EXPECT_NEAR(O(obj).localPosition().y, 1 + 2 * 0.397747564f, 1e-5);  // 2 * punch(0.25) on top
  for (int i = 0; i < 6; ++i) frame();
  EXPECT_EQ(O(obj).localPosition().x, 8);
  EXPECT_NEAR(O(obj).localPosition().y, 4, 1e-5);
  EXPECT_EQ(tw.Count(), 0u);
}

TEST_F(Tweens, PunchDefaultsToPlainTime) {
  Start(TweenKind::Punch, obj, {.x = 1}, {.t = 1});
  Run(2);
  EXPECT_NEAR(O(obj).localPosition().x, 0.397747564f, 1e-5);  // punch(0.25): the shake itself
  tw.Stop(obj);
  O(obj).SetLocalPosition({});
  Start(TweenKind::Punch, obj, {.x = 1}, {.t = 1, .ease = Ease::Punch});
  Run(2);
  EXPECT_NEAR(O(obj).localPosition().x, 0.397747564f, 1e-5);  // the bare shape
}

TEST_F(Tweens, RepeatedPunchesDoNotWalkTheObjectAway) {
  O(obj).SetLocalPosition({5, 5, 0});
  for (int i = 0; i < 10; ++i) {
    Start(TweenKind::Punch, obj, {.x = 1.0f + static_cast<float>(i), .y = 1}, {.t = 1, .ease = Ease::Linear});
    Run(1);
  }
  Run(10);
  ExpectVec(O(obj).localPosition(), {5, 5, 0}, 1e-4f);
}

TEST_F(Tweens, DeadObjectOrCallerFallsSilent) {
  ObjectId doomed = world.Create("doomed");
  Start(TweenKind::Move, doomed, {.x = 1}, {.t = 0.25f, .then = "Done"});
  Start(TweenKind::Move, obj, {.x = 1}, {.t = 0.25f, .then = "Done"});
  world.Destroy(O(doomed));
  world.Sweep();
  Run(2);
  EXPECT_EQ(probe->done, 1);
  EXPECT_EQ(tw.Count(), 0u);

  // The caller marked for destruction: the tween still runs, its method is not called.
  Start(TweenKind::Move, obj, {.x = 3}, {.t = 0.25f, .then = "Done"});
  world.Destroy(*probe);
  Run(2);
  EXPECT_EQ(O(obj).localPosition().x, 3);
  EXPECT_EQ(probe->done, 1);
  EXPECT_TRUE(diags.empty());
}

TEST_F(Tweens, UnloadedSceneTweensAreDropped) {
  ObjectId keep = world.Create("keep");
  world.SetPersistent(O(keep), true);
  Start(TweenKind::Move, keep, {.x = 1}, {.t = 1});
  Start(TweenKind::Move, obj, {.x = 1}, {.t = 1, .d = 1});
  world.UnloadScene();
  tw.DropDead();
  EXPECT_EQ(tw.Count(), 1u);
  // A new object in a reused slot is not mistaken for the dead one.
  ObjectId fresh = world.Create("fresh");
  tw.Stop(fresh);
  EXPECT_EQ(tw.Count(), 1u);
}

// Completions that act on the service while it runs.
TEST_F(Tweens, CompletionMayStartAndStopTweens) {
  ObjectId a = world.Create("a"), b = world.Create("b"), c = world.Create("c");
  // a's completion chains a move back and stops b and c, one before and one after
  // a in the update order.
  Start(TweenKind::Move, c, {.x = 9}, {.t = 1});
  Start(TweenKind::Move, a, {.x = 4}, {.t = 0.25f, .ease = Ease::Linear, .then = "Hook"});
  Start(TweenKind::Move, b, {.x = 9}, {.t = 1});
  probe->hook = [&] {
    tw.Stop(b);
    tw.Stop(c);
    // Enough new tweens to make any storage grow mid-update.
    for (int i = 0; i < 200; ++i) {
      ObjectId o = world.Create("n" + std::to_string(i));
      Start(TweenKind::Scale, o, {.x = 2}, {.t = 0.25f});
    }
    Start(TweenKind::Move, a, {.x = 0}, {.t = 0.25f, .ease = Ease::Linear, .then = "Done"});
  };
  Run(2);
  EXPECT_EQ(probe->done, 1);
  EXPECT_EQ(O(a).localPosition().x, 4);
  float bx = O(b).localPosition().x, cx = O(c).localPosition().x;
  EXPECT_EQ(tw.Count(), 201u);
  // Tweens started inside Update begin counting at the next one.
  Run(1);
  EXPECT_NEAR(O(a).localPosition().x, 2, 1e-5);
  Run(1);
  EXPECT_EQ(O(a).localPosition().x, 0);
  EXPECT_EQ(probe->done, 2);
  EXPECT_EQ(O(b).localPosition().x, bx);
  EXPECT_EQ(O(c).localPosition().x, cx);
  EXPECT_EQ(tw.Count(), 0u);
}

TEST_F(Tweens, CompletionSeesEachTweenOnceWhileFinishedOnesAreSqueezedOut) {
  ObjectId x = world.Create("x"), y = world.Create("y");
  Start(TweenKind::Move, x, {.x = 1}, {.t = 0.25f});  // ends in the same frame, first
  Start(TweenKind::Move, y, {.x = 9}, {.t = 1});
  Start(TweenKind::Move, obj, {.x = 1}, {.t = 0.25f, .then = "Hook"});
  probe->hook = [&] {
    tw.Stop(y);
    Start(TweenKind::Scale, y, {.x = 2}, {.t = 0.25f});
  };
  Run(2);
  EXPECT_EQ(tw.Count(), 1u);
  Run(2);
  EXPECT_EQ(tw.Count(), 0u);
  EXPECT_EQ(O(y).localScale().x, 2);
}

TEST_F(Tweens, LoopCompletionMayStopOrPauseItsOwnTween) {
  for (bool pause : {false, true}) {
    SCOPED_TRACE(pause ? "pause" : "stop");
    tw.Clear();
    probe->done = 0;
    Start(TweenKind::Move, obj, {.x = 4}, {.t = 0.25f, .loop = Loop::Loop, .then = "Hook"});
    probe->hook = [&] { pause ? tw.Pause(obj) : tw.Stop(obj); };
    Run(1, 2.0f);  // eight cycles due; the first one's method ends the catching up
    EXPECT_EQ(probe->done, 1);
    EXPECT_EQ(tw.Count(), pause ? 1u : 0u);
  }
}

TEST_F(Tweens, LoopCompletionRestartingTheSameTweenIsDropped) {
  const TweenOpts opts{.t = 0.25f, .loop = Loop::Loop, .then = "Hook"};
  Start(TweenKind::Move, obj, {.x = 4}, opts);
  probe->hook = [&] { Start(TweenKind::Move, obj, {.x = 4}, opts); };
  Run(3);
  EXPECT_EQ(probe->done, 1);
  EXPECT_NEAR(O(obj).localPosition().x, 3, 1e-5);  // the loop goes on: outQuad(0.5) of the way
  Run(5);
  EXPECT_EQ(probe->done, 4);
  EXPECT_EQ(tw.Count(), 1u);
}

TEST_F(Tweens, FinishedTweenMayStartItsTwinFromItsCompletion) {
  const TweenOpts opts{.t = 0.25f, .ease = Ease::Linear, .then = "Hook"};
  Start(TweenKind::Move, obj, {.x = 4, .local = true}, opts);
  probe->hook = [&] {
    { Vec3 v = O(obj).localPosition(); v.x = 0; O(obj).SetLocalPosition(v); }
    Start(TweenKind::Move, obj, {.x = 4, .local = true}, opts);
  };
  Run(2);
  EXPECT_EQ(tw.Count(), 1u);
  Run(1);
  EXPECT_NEAR(O(obj).localPosition().x, 2, 1e-5);
  Run(3);
  EXPECT_EQ(probe->done, 3);
}

TEST_F(Tweens, ClearInsideACompletion) {
  Start(TweenKind::Move, obj, {.x = 4}, {.t = 0.25f, .then = "Hook"});
  Start(TweenKind::Move, world.Create("other"), {.x = 4}, {.t = 1, .then = "Done"});
  probe->hook = [&] {
    tw.Clear();
    Start(TweenKind::Scale, obj, {.x = 2}, {.t = 0.25f});  // after the clear: kept
  };
  Run(2);
  EXPECT_EQ(tw.Count(), 1u);
  Run(8);
  EXPECT_EQ(probe->done, 1);
  EXPECT_EQ(O(obj).localScale().x, 2);
}

}  // namespace

namespace {

// A mixed run pinned bit for bit: every curve, every kind, loops and single
// runs, delays, partial axes, local and world moves under turned, scaled and
// moving parents (a grandchild too), punches sharing objects with moves, and
// completions that log their order and pause, resume, stop and start tweens.
// The digest covers every object's transform after every frame and the order
// in which completions fired; it was recorded from the plain one-tween-at-a-time
// update, so a faster update must give the very same numbers.
struct MixLog : Behaviour {
  static inline std::vector<int>* log = nullptr;
  static inline std::function<void(int)> poke;
  int n = 0;
  void Log() { log->push_back(n); }
  void Poke() {
    log->push_back(-n);
    if (poke) poke(n);
  }
};
static Register<MixLog> regMix("MixLog", [](auto& k) {
  k.Method("Log", &MixLog::Log);
  k.Method("Poke", &MixLog::Poke);
});

uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

struct MixResult {
  uint64_t digest;
  size_t completions;
  int pokes;
};

// `objects` objects with one tween each, every fourth one a second.
MixResult RunMix(int objects) {
  World world;
  TweenService tw{world};
  auto O = [&](ObjectId id) -> Object& { return *world.Get(id); };
  std::vector<int> log;
  MixLog::log = &log;
  constexpr int kCallers = 5;
  std::vector<BehaviourId> callers;
  for (int i = 0; i < kCallers; ++i) {
    Object& o = O(world.Create("caller" + std::to_string(i)));
    auto& b = static_cast<MixLog&>(world.Attach(o, *Kinds::Get().Find("MixLog")));
    b.n = i + 1;
    callers.push_back(b.id());
  }
  // Parents: turned and scaled, some of them tweened themselves; one has a parent.
  std::vector<ObjectId> parents;
  for (int p = 0; p < 6; ++p) {
    ObjectId id = world.Create("parent" + std::to_string(p), p == 5 ? parents[0] : ObjectId{});
    Object& o = O(id);
    o.SetLocalPosition({0.5f * static_cast<float>(p), -1.25f, 0.75f});
    o.SetLocalEuler({0, 0, 17.0f * static_cast<float>(p + 1)});
    o.SetLocalScale({1.5f, 0.8f + 0.1f * static_cast<float>(p), 1});
    parents.push_back(id);
  }
  std::vector<ObjectId> objs;
  for (int i = 0; i < objects; ++i) {
    const ObjectId parent = i % 3 == 2 ? parents[static_cast<size_t>(i / 3) % parents.size()] : ObjectId{};
    objs.push_back(world.Create("m" + std::to_string(i), parent));
    O(objs.back()).SetLocalPosition({static_cast<float>(i % 5) * 0.3f, static_cast<float>(i % 7) * -0.2f, 0.1f});
  }
  constexpr int kEases = static_cast<int>(Ease::Punch) + 1;
  auto startOne = [&](int i, ObjectId id) {
    const auto kind = static_cast<TweenKind>((i * 3 + i / 7) % 4);
    const auto ease = static_cast<Ease>((i * 11) % kEases);  // Default included
    const float a = static_cast<float>(i % 13) * 0.5f - 2, b = static_cast<float>(i % 9) - 4;
    Axes axes;
    switch (i % 5) {
      case 0: axes = {.x = a}; break;
      case 1: axes = {.x = a, .y = b}; break;
      case 2: axes = {.y = b, .z = a}; break;
      default: axes = {.x = a, .y = b, .z = 0.5f}; break;
    }
    if (kind == TweenKind::Scale) axes = {.x = 1 + a * 0.1f, .y = 1 + b * 0.05f};
    if (kind == TweenKind::Rotate) axes = {.z = 40.0f * b};
    axes.local = (i / 2) % 2 == 0;
    const char* then = i % 4 == 1 ? "Log" : (i % 11 == 3 ? "Poke" : "");
    TweenOpts opts{.t = 0.3f + static_cast<float>(i % 17) * 0.11f,
                   .d = i % 6 == 0 ? static_cast<float>(i % 5) * 0.2f : 0.0f,
                   .ease = ease,
                   .loop = static_cast<Loop>(i % 3),
                   .then = then};
    if (i % 23 == 4 && kind != TweenKind::Punch) opts.speed = 3;
    tw.Start(kind, id, axes, opts, callers[static_cast<size_t>(i) % callers.size()]);
  };
  int next = 0;
  for (int i = 0; i < objects; ++i) startOne(next++, objs[static_cast<size_t>(i)]);
  // A second tween on some objects: another kind, or a punch on a moving one.
  for (int i = 0; i < objects; i += 4) startOne(next++, objs[static_cast<size_t>(i)]);
  // The parents move and turn too, so children's world values change within a frame.
  for (int p = 0; p < 4; ++p)
    tw.Start(p % 2 ? TweenKind::Rotate : TweenKind::Move, parents[static_cast<size_t>(p)],
             p % 2 ? Axes{.z = 90} : Axes{.x = 2, .y = 1},
             {.t = 0.7f + 0.2f * static_cast<float>(p), .ease = Ease::InOutSine, .loop = Loop::PingPong}, {});
  int pokes = 0;
  MixLog::poke = [&](int id) {
    const ObjectId target = objs[static_cast<size_t>(id * 7 + pokes) % objs.size()];
    switch (pokes++ % 4) {
      case 0: tw.Pause(target); break;
      case 1: tw.Resume(objs[static_cast<size_t>(id * 7 + pokes - 2) % objs.size()]); break;
      case 2: tw.Stop(target); break;
      case 3: startOne(next++, target); break;
    }
  };

  uint64_t h = 14695981039346656037ull;
  for (int frame = 0; frame < 300; ++frame) {
    tw.Update(frame % 50 == 49 ? 0.4f : 1.0f / 60.0f);  // now and then a long frame
    for (ObjectId id : objs) {
      const Object& o = O(id);
      h = Fnv(h, &o.localPosition(), sizeof(Vec3));
      h = Fnv(h, &o.localEuler(), sizeof(Vec3));
      h = Fnv(h, &o.localScale(), sizeof(Vec3));
    }
    for (ObjectId id : parents) h = Fnv(h, &O(id).localPosition(), sizeof(Vec3));
    const size_t n = log.size();
    h = Fnv(h, &n, sizeof n);
  }
  h = Fnv(h, log.data(), log.size() * sizeof(int));
  MixLog::log = nullptr;
  MixLog::poke = nullptr;
  return {h, log.size(), pokes};
}

// A few tweens (a frame of a stage), a couple of hundred, and more than one
// block of the walk with a short one at the end.
TEST(MixedRun, MatchesTheRecordedTransformsFrameByFrame) {
  const struct {
    int objects;
    uint64_t digest;
  } cases[] = {
      {16, 4187186198792185352ull},
      {160, 9219413021802025766ull},
      {480, 15144606499098834165ull},
  };
  for (const auto& c : cases) {
    const MixResult r = RunMix(c.objects);
    EXPECT_GT(r.pokes, 0) << c.objects;
    EXPECT_GT(r.completions, 20u) << c.objects;
    EXPECT_EQ(r.digest, c.digest) << c.objects << " objects: digest " << r.digest << ", " << r.completions
                                  << " completions, " << r.pokes << " pokes";
  }
}

}  // namespace
