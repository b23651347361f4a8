#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/boundary.h"
#include "host/core/world.h"
#include "host/tween/service.h"

using namespace host;

namespace {

// Receives the completions: a tween's `then` string picks one of the three methods, and the
// counters tell the tests which ran and how often.
struct TweenProbe : Behaviour {
  int done = 0;
  int other = 0;
  std::function<void()> hook;  // run by Hook, for completions that act on the service
  void Done() { ++done; }
  void Other() { ++other; }
  // Counts before running the hook, so done includes the current call while the hook acts on the
  // service.
  void Hook() {
    ++done;
    if (hook) hook();
  }
};

// These names are what `then` strings are matched against. A name not registered here ends in a
// diagnostic instead of a call.
static Register<TweenProbe> reg("TweenProbe", [](auto& k) {
  k.Method("Done", &TweenProbe::Done);
  k.Method("Other", &TweenProbe::Other);
  k.Method("Hook", &TweenProbe::Hook);
});

constexpr float kDt = 0.125f;  // exact in binary, so frame sums land on durations

// tw holds on to world, so world must stay declared before it: members are built in order and
// destroyed in reverse.
class Tweens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this fixture, so TearDown has to clear it before the fixture goes away.
    SetDiagSink([this](const std::string& s) { diags.push_back(s); });
    scriptObj = world.Create("script");
    // The probe sits on its own object, so stopping tweens on the box or moving it leaves the
    // caller alone.
    probe = &static_cast<TweenProbe&>(world.Attach(*world.Get(scriptObj), *Kinds::Get().Find("TweenProbe")));
    obj = world.Create("box");
  }
  void TearDown() override { SetDiagSink(nullptr); }

  // Dereferences without a check: the id must belong to an object that still exists.
  Object& O(ObjectId id) { return *world.Get(id); }
  // Eight frames of the default step make one second.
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

// Compares axis by axis; an eps of 0 asks for exact values.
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
  // Default shares its row with OutQuad: 1 - 0.75 * 0.75 = 0.4375 at a quarter. Back and Elastic
  // leave the range 0 to 1 on purpose, and Punch is the one curve that returns to 0 at the end.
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

// InBack shows why the lower clamp matters: its polynomial at -0.5 would give about -0.76 instead
// of 0.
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
  { Vec3 v = O(obj).localPosition(); v.x = 6; O(obj).SetLocalPosition(v); }  // something else moves it meanwhile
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
  // 10000 s would hold 20000 cycles. The service has to give up catching up long before that, or
  // one huge frame would stall the program.
  Run(1, 10000.0f);
  EXPECT_GT(probe->done, 0);
  EXPECT_LE(probe->done, 100);
  // A zero-length cycle: one per frame.
  probe->done = 0;
  // Without this stop the earlier loop could add its own calls to the count below.
  tw.Stop(obj);
  // A cycle of length 0 never uses up any frame time, so it needs its own limit to keep Update
  // from looping for ever.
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

// The same under one parent while a single field of it changes between
// frames: its position alone, its angle alone, its scale alone. Each must reach
// the child's next frame, for every-axis and named-axis moves and for rotations.
TEST_F(Tweens, WorldValuesFollowEachFieldOfTheParentAlone) {
  struct Field {
    const char* name;
    void (*change)(Object&);
  };
  const Field fields[] = {
      {"position", [](Object& p) { Vec3 v = p.localPosition(); v.x += 0.5f; p.SetLocalPosition(v); }},
      {"angle", [](Object& p) { Vec3 v = p.localEuler(); v.z += 7; p.SetLocalEuler(v); }},
      {"scale", [](Object& p) { Vec3 v = p.localScale(); v.y *= 1.1f; p.SetLocalScale(v); }},
  };
  struct Tw {
    const char* name;
    TweenKind kind;
    Axes axes;
  };
  const Tw tweens[] = {
      {"move, every axis", TweenKind::Move, {.x = 3, .y = -2, .z = 0.5f}},
      {"move, x and y", TweenKind::Move, {.x = 3, .y = -2}},
      {"rotate", TweenKind::Rotate, {.z = 80}},
  };
  for (const Field& f : fields) {
    for (const Tw& t : tweens) {
      SCOPED_TRACE(std::string(t.name) + ", parent's " + f.name + " changes");
      tw.Clear();
      const ObjectId parent = world.Create("parent");
      O(parent).SetLocalPosition({1, 0.5f, 0});
      O(parent).SetLocalEuler({0, 0, 20});
      O(parent).SetLocalScale({1.25f, 0.8f, 1});
      const ObjectId child = world.Create("child", parent);
      O(child).SetLocalPosition({0.5f, 1, 0.25f});
      Start(t.kind, child, t.axes, {.t = 1, .ease = Ease::Linear});
      const bool move = t.kind == TweenKind::Move;
      const Vec3 from = move ? world.WorldPosition(O(child)) : world.WorldEuler(O(child));
      const Vec3 to{t.axes.x.value_or(from.x), t.axes.y.value_or(from.y), t.axes.z.value_or(from.z)};
      for (int frame = 1; frame <= 7; ++frame) {
        Run(1);
        const float e = static_cast<float>(frame) * kDt;
        const Vec3 got = move ? world.WorldPosition(O(child)) : world.WorldEuler(O(child));
        ExpectVec(got, {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e, from.z + (to.z - from.z) * e},
                  1e-3f);
        f.change(O(parent));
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
  // Still in its delay when the scene goes, so waiting tweens have to be dropped as well as
  // running ones.
  Start(TweenKind::Move, obj, {.x = 1}, {.t = 1, .d = 1});
  world.UnloadScene();
  // Works without an update: the count is checked with no frame in between.
  tw.DropDead();
  EXPECT_EQ(tw.Count(), 1u);
  // A new object in a reused slot is not mistaken for the dead one.
  ObjectId fresh = world.Create("fresh");
  tw.Stop(fresh);
  EXPECT_EQ(tw.Count(), 1u);
}

// A tween whose object is gone but not yet dropped (the next Update drops it)
// is that object's alone: a new object in the same slot has none of its tweens.
TEST_F(Tweens, ANewObjectInADeadOnesSlotHasNoneOfItsTweens) {
  const ObjectId doomed = world.Create("doomed");
  const TweenOpts opts{.t = 1, .ease = Ease::Linear};
  Start(TweenKind::Move, doomed, {.x = 8}, opts);
  Run(2);
  world.Destroy(O(doomed));
  world.Sweep();
  const ObjectId fresh = world.Create("fresh");
  ASSERT_EQ(fresh.index, doomed.index);           // the slot is taken again
  Start(TweenKind::Move, fresh, {.x = 8}, opts);  // the very request the dead one runs
  Run(4);
  EXPECT_NEAR(O(fresh).localPosition().x, 4, 1e-5);
  tw.Pause(fresh);
  Run(1);
  EXPECT_NEAR(O(fresh).localPosition().x, 4, 1e-5);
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

// Tweens started by a completion answer to pause, resume and stop once the
// frame is over, each on its own object.
TEST_F(Tweens, TweensStartedByACompletionAnswerToPauseAndStop) {
  const ObjectId a = world.Create("a"), b = world.Create("b");
  // A loop, so that no tween ends and the list is kept as it is.
  Start(TweenKind::Move, obj, {.x = 1}, {.t = 0.25f, .loop = Loop::Loop, .then = "Hook"});
  probe->hook = [&] {
    if (probe->done > 1) return;
    Start(TweenKind::Move, a, {.x = 8}, {.t = 1, .ease = Ease::Linear});
    Start(TweenKind::Move, b, {.x = 8}, {.t = 1, .ease = Ease::Linear});
  };
  Run(2);
  tw.Stop(a);
  tw.Pause(b);
  Run(4);
  EXPECT_EQ(O(a).localPosition().x, 0);
  EXPECT_EQ(O(b).localPosition().x, 0);
  EXPECT_EQ(tw.Count(), 2u);
  tw.Resume(b);
  Run(4);
  EXPECT_NEAR(O(b).localPosition().x, 4, 1e-5);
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
    // 2 s hold eight cycles of 0.25 s. After each call the service has to look again whether its
    // tween is still there and still running.
    Run(1, 2.0f);  // eight cycles due; the first one's method ends the catching up
    EXPECT_EQ(probe->done, 1);
    // A paused tween is kept for a later resume; a stopped one is gone.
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

// A long mixed run: every curve, every kind, loops and single runs, delays,
// partial axes, speeds, local and world moves under turned, scaled and moving
// parents (a grandchild too), punches sharing objects with moves, long frames
// now and then, and completions that log their order and pause, resume, stop
// and start tweens. It runs twice side by side on twin worlds: once through
// the service, once through the plain model below, and after every frame each
// object's transform and the completions so far must be the same, bit for bit.

// The tween rules written out the plain way, for the service to be checked
// against: one list in start order, scanned for every request.
class Model {
 public:
  explicit Model(World& w) : world_(w) {}
  // Called for each completion with the caller's number and the method's name.
  std::function<void(int caller, const std::string& then)> complete;

  void Start(TweenKind kind, ObjectId id, Axes axes, TweenOpts opts, int caller) {
    if (!world_.Get(id)) return;
    T t{.obj = id, .kind = kind, .axes = axes, .opts = opts, .then = std::string(opts.then), .caller = caller};
    t.opts.then = {};
    t.axes.local = kind == TweenKind::Move && axes.local;
    t.ease = opts.ease != Ease::Default ? opts.ease : kind == TweenKind::Punch ? Ease::Linear : Ease::OutQuad;
    t.begin = clock_ + (opts.d > 0 ? opts.d : 0);
    if (opts.d <= 0 && !Begin(t)) return;
    (updating_ ? added_ : list_).push_back(t);
  }
  void Pause(ObjectId id) {
    Each(id, [&](T& t) {
      if (!t.paused) t.held = clock_ - t.begin;
      t.paused = true;
    });
  }
  void Resume(ObjectId id) {
    Each(id, [&](T& t) {
      if (t.paused) t.begin = clock_ - t.held;
      t.paused = false;
    });
  }
  void Stop(ObjectId id) {
    Each(id, [](T& t) { t.dead = true; });
  }
  void Update(float dt) {
    if (dt > 0) clock_ += dt;
    updating_ = true;
    for (size_t i = 0; i < list_.size(); ++i)
      if (!list_[i].dead) Step(list_[i]);  // starts meanwhile go to added_: list_ stays put
    updating_ = false;
    std::erase_if(list_, [](const T& t) { return t.dead; });
    for (const T& t : added_)
      if (!t.dead) list_.push_back(t);
    added_.clear();
  }

 private:
  struct T {
    ObjectId obj;
    TweenKind kind;
    Axes axes;
    TweenOpts opts;
    std::string then;
    int caller;
    Ease ease = Ease::Linear;
    bool pending = true, paused = false, dead = false, back = false;
    double begin = 0, held = 0;
    float dur = 0, inv = 0;
    Vec3 from{}, to{}, punched{};
  };

  template <class F>
  void Each(ObjectId id, F f) {
    for (auto* l : {&list_, &added_})
      for (T& t : *l)
        if (!t.dead && t.obj == id) f(t);
  }
  // The named axes of v over base.
  static Vec3 Named(const T& t, Vec3 base, Vec3 v) {
    if (t.axes.x) base.x = v.x;
    if (t.axes.y) base.y = v.y;
    if (t.axes.z) base.z = v.z;
    return base;
  }
  static bool Same(const T& a, const T& b) {
    return a.axes.x == b.axes.x && a.axes.y == b.axes.y && a.axes.z == b.axes.z && a.axes.local == b.axes.local &&
           a.opts.t == b.opts.t && a.opts.speed == b.opts.speed && a.opts.d == b.opts.d && a.opts.ease == b.opts.ease &&
           a.opts.loop == b.opts.loop && a.then == b.then && a.caller == b.caller;
  }
  bool WorldMove(const T& t, const Object& o) const { return !t.axes.local && world_.Get(o.parent()); }

  // The delay is over: a running tween of the same kind on the object is
  // stopped, or this one dropped if it asks for the very same; then the start values.
  bool Begin(T& t) {
    Object& o = *world_.Get(t.obj);
    Vec3 punched{};
    for (auto* l : {&list_, &added_})
      for (T& u : *l)
        if (!u.dead && &u != &t && u.obj == t.obj && u.kind == t.kind && !u.pending) {
          if (Same(u, t)) return false;
          punched = punched + u.punched;
          u.dead = true;
        }
    t.punched = punched;
    Vec3 cur{};
    if (t.kind == TweenKind::Move) cur = WorldMove(t, o) ? world_.WorldPosition(o) : o.localPosition();
    if (t.kind == TweenKind::Scale) cur = o.localScale();
    if (t.kind == TweenKind::Rotate) cur = world_.WorldEuler(o);
    t.from = cur;
    t.to = Named(t, cur, {t.axes.x.value_or(0), t.axes.y.value_or(0), t.axes.z.value_or(0)});
    if (t.kind == TweenKind::Rotate) t.to = {Shortest(cur.x, t.to.x), Shortest(cur.y, t.to.y), Shortest(cur.z, t.to.z)};
    t.dur = t.opts.t > 0 ? t.opts.t : 0;
    if (t.kind != TweenKind::Punch && t.opts.speed > 0) t.dur = Length(t.to - t.from) / t.opts.speed;
    t.inv = t.dur > 0 ? 1.0f / t.dur : 0.0f;
    t.pending = false;
    return true;
  }
  static float Shortest(float start, float end) {
    const float d = end - start;
    if (d < -180) return start + (360 - start + end);
    if (d > 180) return start - (360 - end + start);
    return end;
  }
  float Elapsed(const T& t) const { return static_cast<float>(clock_ - t.begin); }
  float Eased(const T& t) const {
    float v = Elapsed(t) * t.inv;
    if (t.back) v = 1 - v;
    return t.kind == TweenKind::Punch && t.ease == Ease::Punch ? v : Evaluate(t.ease, v);
  }
  void Apply(T& t, float e) {
    if (t.kind == TweenKind::Punch) {
      Object& o = *world_.Get(t.obj);
      const Vec3 off = Named(t, {}, t.to * Evaluate(Ease::Punch, e));
      o.SetLocalPosition(o.localPosition() + (off - t.punched));
      t.punched = off;
    } else {
      Put(t, t.from + (t.to - t.from) * e);
    }
  }
  // Writes the named axes of a move, scale or rotate value.
  void Put(T& t, Vec3 v) {
    Object& o = *world_.Get(t.obj);
    switch (t.kind) {
      case TweenKind::Move:
        if (WorldMove(t, o))
          world_.SetWorldPosition(o, Named(t, world_.WorldPosition(o), v));
        else
          o.SetLocalPosition(Named(t, o.localPosition(), v));
        break;
      case TweenKind::Scale: o.SetLocalScale(Named(t, o.localScale(), v)); break;
      case TweenKind::Rotate: world_.SetWorldEuler(o, Named(t, world_.WorldEuler(o), v)); break;
      case TweenKind::Punch: break;
    }
  }
  // The end of a cycle or leg lands exactly on the target, or on the start
  // when a pingPong leg comes back; a punch ends with no offset.
  void End(T& t, bool atStart) {
    if (t.kind == TweenKind::Punch)
      Apply(t, 0);
    else
      Put(t, atStart ? t.from : t.to);
  }
  void Complete(const T& t) {
    if (!t.then.empty()) complete(t.caller, t.then);
  }
  void Step(T& t) {
    if (!world_.Get(t.obj)) {
      t.dead = true;
      return;
    }
    if (t.paused) return;
    if (t.pending) {
      if (clock_ < t.begin) return;
      if (!Begin(t)) {
        t.dead = true;  // dropped: an equal one runs
        return;
      }
    }
    if (Elapsed(t) < t.dur) return Apply(t, Eased(t));
    if (t.opts.loop == Loop::None) {
      End(t, false);
      t.dead = true;
      return Complete(t);
    }
    for (int cycles = 0; Elapsed(t) >= t.dur; ++cycles) {
      if (cycles == 64) {  // a long stall: the extra whole cycles are dropped
        t.begin = clock_ - std::fmod(clock_ - t.begin, static_cast<double>(t.dur));
        break;
      }
      End(t, t.back);
      t.begin = t.dur > 0 ? t.begin + t.dur : clock_;  // a zero-length cycle: one a frame
      if (t.opts.loop == Loop::PingPong) t.back = !t.back;
      Complete(t);
      if (t.dead || t.paused || t.dur == 0) return;
    }
    Apply(t, Eased(t));
  }

  World& world_;
  double clock_ = 0;
  bool updating_ = false;
  std::vector<T> list_, added_;
};

// The completion methods of the mix: Log records the caller's number, Poke
// minus it, and acts on the tweens.
struct MixLog : Behaviour {
  int n = 0;
  std::function<void(int, const std::string&)> called;
  void Log() { called(n - 1, "Log"); }
  void Poke() { called(n - 1, "Poke"); }
};
static Register<MixLog> regMix("MixLog", [](auto& k) {
  k.Method("Log", &MixLog::Log);
  k.Method("Poke", &MixLog::Poke);
});

// The two sides of the run, with one face: callers are numbered from 0, -1 for none.
struct ServiceSide {
  explicit ServiceSide(World& w) : world(w) {}
  World& world;
  TweenService tw{world};
  std::vector<BehaviourId> callers{};
  std::function<void(int, const std::string&)> called;
  void AddCaller(Object& o) {
    auto& b = static_cast<MixLog&>(world.Attach(o, *Kinds::Get().Find("MixLog")));
    b.n = static_cast<int>(callers.size()) + 1;
    b.called = [this](int c, const std::string& m) { called(c, m); };
    callers.push_back(b.id());
  }
  void Start(TweenKind k, ObjectId id, Axes a, TweenOpts o, int caller) {
    tw.Start(k, id, a, o, caller < 0 ? BehaviourId{} : callers[static_cast<size_t>(caller)]);
  }
  void Pause(ObjectId id) { tw.Pause(id); }
  void Resume(ObjectId id) { tw.Resume(id); }
  void Stop(ObjectId id) { tw.Stop(id); }
  void Update(float dt) { tw.Update(dt); }
};
struct ModelSide {
  explicit ModelSide(World& w) : world(w) {}
  World& world;
  Model tw{world};
  std::function<void(int, const std::string&)> called;
  void AddCaller(Object&) {
    tw.complete = [this](int c, const std::string& m) { called(c, m); };
  }
  void Start(TweenKind k, ObjectId id, Axes a, TweenOpts o, int caller) { tw.Start(k, id, a, o, caller); }
  void Pause(ObjectId id) { tw.Pause(id); }
  void Resume(ObjectId id) { tw.Resume(id); }
  void Stop(ObjectId id) { tw.Stop(id); }
  void Update(float dt) { tw.Update(dt); }
};

// FNV-1a over raw bytes: xor first, then multiply. Passing the last result back in as h chains the
// blocks, so their order matters as well as their content.
uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// The mix on one side: `objects` objects with one tween each, every fourth one a second.
template <class Side>
struct MixRun {
  World world;
  Side side{world};
  std::vector<ObjectId> objs, parents;
  std::vector<int> log;             // completions: the caller's number, minus it for a poke
  std::vector<std::string> started;  // by object slot: the tweens started on it
  int next = 0, pokes = 0;
  uint64_t digest = 14695981039346656037ull;

  explicit MixRun(int objects) {
    side.called = [this](int caller, const std::string& m) {
      const int n = caller + 1;
      log.push_back(m == "Poke" ? -n : n);
      if (m == "Poke") Poke(n);
    };
    for (int i = 0; i < 5; ++i) side.AddCaller(*world.Get(world.Create("caller" + std::to_string(i))));
    // Parents: turned and scaled, some of them tweened themselves; one has a parent.
    for (int p = 0; p < 6; ++p) {
      ObjectId id = world.Create("parent" + std::to_string(p), p == 5 ? parents[0] : ObjectId{});
      Object& o = *world.Get(id);
      o.SetLocalPosition({0.5f * static_cast<float>(p), -1.25f, 0.75f});
      o.SetLocalEuler({0, 0, 17.0f * static_cast<float>(p + 1)});
      o.SetLocalScale({1.5f, 0.8f + 0.1f * static_cast<float>(p), 1});
      parents.push_back(id);
    }
    for (int i = 0; i < objects; ++i) {
      const ObjectId parent = i % 3 == 2 ? parents[static_cast<size_t>(i / 3) % parents.size()] : ObjectId{};
      objs.push_back(world.Create("m" + std::to_string(i), parent));
      world.Get(objs.back())->SetLocalPosition({static_cast<float>(i % 5) * 0.3f, static_cast<float>(i % 7) * -0.2f,
                                               0.1f});
    }
    for (int i = 0; i < objects; ++i) StartOne(next++, objs[static_cast<size_t>(i)]);
    // A second tween on some objects: another kind, or a punch on a moving one.
    for (int i = 0; i < objects; i += 4) StartOne(next++, objs[static_cast<size_t>(i)]);
    // The parents move and turn too, so children's world values change within a frame.
    for (int p = 0; p < 4; ++p)
      side.Start(p % 2 ? TweenKind::Rotate : TweenKind::Move, parents[static_cast<size_t>(p)],
                 p % 2 ? Axes{.z = 90} : Axes{.x = 2, .y = 1},
                 {.t = 0.7f + 0.2f * static_cast<float>(p), .ease = Ease::InOutSine, .loop = Loop::PingPong}, -1);
  }

  void StartOne(int i, ObjectId id) {
    constexpr int kEases = static_cast<int>(Ease::Punch) + 1;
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
    side.Start(kind, id, axes, opts, i % 5);
    if (started.size() <= id.index) started.resize(id.index + 1);
    const char* kinds[] = {"move", "scale", "rotate", "punch"};
    const char* loops[] = {"once", "loop", "pingPong"};
    started[id.index] += " #" + std::to_string(i) + " (" + kinds[static_cast<int>(kind)] + ", ease " +
                         std::to_string(static_cast<int>(ease)) + ", " + loops[i % 3] + ")";
  }

  void Poke(int n) {
    const ObjectId target = objs[static_cast<size_t>(n * 7 + pokes) % objs.size()];
    switch (pokes++ % 4) {
      case 0: side.Pause(target); break;
      case 1: side.Resume(objs[static_cast<size_t>(n * 7 + pokes - 2) % objs.size()]); break;
      case 2: side.Stop(target); break;
      case 3: StartOne(next++, target); break;
    }
  }

  void Frame(int frame) {
    side.Update(frame % 50 == 49 ? 0.4f : 1.0f / 60.0f);  // now and then a long frame
    for (ObjectId id : objs) {
      const Object& o = *world.Get(id);
      digest = Fnv(digest, &o.localPosition(), sizeof(Vec3));
      digest = Fnv(digest, &o.localEuler(), sizeof(Vec3));
      digest = Fnv(digest, &o.localScale(), sizeof(Vec3));
    }
    for (ObjectId id : parents) digest = Fnv(digest, &world.Get(id)->localPosition(), sizeof(Vec3));
    const size_t n = log.size();
    digest = Fnv(digest, &n, sizeof n);
  }
  uint64_t Digest() const { return Fnv(digest, log.data(), log.size() * sizeof(int)); }
};

// Where the two sides first part after a frame: the object, its field, and
// the tweens started on it; or the first completion that differs. Empty: none.
std::string Compare(const MixRun<ServiceSide>& s, const MixRun<ModelSide>& m, int frame) {
  std::vector<ObjectId> all = s.objs;
  all.insert(all.end(), s.parents.begin(), s.parents.end());
  for (ObjectId id : all) {
    const Object& a = *s.world.Get(id);
    const Object& b = *m.world.Get(id);
    const struct {
      const char* name;
      const Vec3 &got, &want;
    } fields[] = {{"localPosition", a.localPosition(), b.localPosition()},
                  {"localEuler", a.localEuler(), b.localEuler()},
                  {"localScale", a.localScale(), b.localScale()}};
    for (const auto& f : fields)
      for (int k = 0; k < 3; ++k) {
        const float got = k == 0 ? f.got.x : k == 1 ? f.got.y : f.got.z;
        const float want = k == 0 ? f.want.x : k == 1 ? f.want.y : f.want.z;
        if (std::memcmp(&got, &want, sizeof got) != 0) {
          std::ostringstream os;
          os << std::setprecision(9) << "frame " << frame << ", object " << a.name << ", " << f.name << "."
             << "xyz"[k] << ": service " << got << ", model " << want << "; tweens started on it:"
             << (id.index < s.started.size() ? s.started[id.index] : std::string(" none of the mix's own"));
          return os.str();
        }
      }
  }
  for (size_t i = 0; i < std::max(s.log.size(), m.log.size()); ++i) {
    const auto at = [&](const std::vector<int>& l) { return i < l.size() ? std::to_string(l[i]) : "nothing"; };
    if (at(s.log) != at(m.log))
      return "frame " + std::to_string(frame) + ", completion " + std::to_string(i) + ": service called caller " +
             at(s.log) + ", model " + at(m.log) + " (minus: a poke)";
  }
  return "";
}

// A few tweens (a frame of a stage), a couple of hundred, and some more. The
// digests were recorded from the plain one-tween-at-a-time update.
TEST(MixedRun, MatchesAPlainModelFrameByFrame) {
  const struct {
    int objects;
    uint64_t digest;
  } cases[] = {
      {16, 4187186198792185352ull},
      {160, 9219413021802025766ull},
      {480, 15144606499098834165ull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.objects) + " objects");
    MixRun<ServiceSide> service(c.objects);
    MixRun<ModelSide> model(c.objects);
    std::string parted;
    for (int frame = 0; frame < 300 && parted.empty(); ++frame) {
      service.Frame(frame);
      model.Frame(frame);
      parted = Compare(service, model, frame);
    }
    EXPECT_EQ(parted, "");
    EXPECT_GT(service.pokes, 0);
    EXPECT_GT(service.log.size(), 20u);
    EXPECT_EQ(service.Digest(), c.digest) << service.log.size() << " completions, " << service.pokes << " pokes";
  }
}

}  // namespace
