// The site clearing stages on their real scene files: the cannon's three shots
// (build index 2) and the loader and carrier (build index 3), played through
// the pointer at 1/60 s frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/shell/GameManager.h"
#include "game/ads/VoAdsManager.h"
#include "host/api.h"
#include "host/host.h"
#include "host/scene/loader.h"
#include "tests/support/harness.h"

namespace {

constexpr float kDt = 1.0f / 60;

// A stage visit on the test harness (tests/support/harness.h), with fresh
// shared state and adverts.
class Visit {
 public:
  explicit Visit(int index) : run_(Fresh(), kDt) { Load(index); }

  // Loads a build index and runs its first frame, in which the stage starts.
  void Load(int index) {
    h.LoadNow(index);
    Frame();
  }

  void Frame(long n = 1) { run_.Frames(n); }
  void Seconds(double s) { run_.Seconds(s); }
  // Frames until `done` holds, at most `limit` seconds; false if it never did.
  bool Until(const std::function<bool()>& done, double limit) { return run_.Until(done, limit); }

  void Tap(const std::string& name) { run_.Tap(name); }

  bool Live(const std::string& name) {
    host::Object& o = host::Find(name);
    return o.button->interactable && o.collider->enabled;
  }
  float Alpha(const std::string& name) { return host::GetSpriteColor(name).a; }
  std::string Text(const std::string& name) { return host::Find(name).text->text; }
  std::string Parent(const std::string& name) {
    host::Object* p = h.world().Get(host::Find(name).parent());
    return p ? p->name : "";
  }
  double Now() const { return run_.host().time(); }
  long LogCount(const std::string& line) { return run_.LogCount(line); }

 private:
  static host::HostConfig Fresh() {
    GameManager::ResetForTests();
    VoAdsManager::ResetForTests();
    host::HostConfig c;
    c.scenesDir = std::string(BRICKLING_ASSETS_SRC) + "/scenes";
    return c;
  }
  support::Harness run_;

 public:
  host::Host& h = run_.host();
  std::vector<std::string>& diags = run_.diags;
};

int FireNumber() { return GameManager::Instance()->FireNumber; }
int DebrisNumber() { return GameManager::Instance()->DebrisNumber; }

void ExpectNear(host::Vec3 a, host::Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

// ------------------------------------------------------------------ stage 1

// What one shot showed, frame by frame.
struct Shot {
  double tap = 0, fired = 0, hit = 0, back = -1;  // back: fire button on again
  float angle = 0;                                // the cannon when the ball left
  std::string textAtFire, textAtHit;
  bool offThroughout = true;  // the button stayed off from the tap until `back`
  bool smokeAtHit = false;
};

// Waits for the fire button, taps it, and follows the shot until the button is
// back (or `after` seconds past the hit).
Shot FireOnce(Visit& r, double after = 2.0) {
  Shot s;
  const int n = FireNumber() + 1;
  const std::string ball = "ball" + std::to_string(n), smoke = "Smoke" + std::to_string(n);
  EXPECT_TRUE(r.Until([&] { return r.Live("FireButton"); }, 5));
  s.tap = r.Now();
  r.Tap("FireButton");
  EXPECT_EQ(FireNumber(), n);
  bool fired = false, hit = false;
  for (long k = 0; k < std::lround((3.0 + after) / kDt); ++k) {
    if (!fired && r.Parent(ball) == "scene1") {
      fired = true;
      s.fired = r.Now();
      s.angle = host::GetRotation("canon").z;
      s.textAtFire = r.Text("count");
    }
    if (fired && !hit && r.Alpha(ball) == 0) {
      hit = true;
      s.hit = r.Now();
      s.textAtHit = r.Text("count");
      s.smokeAtHit = host::IsParticlesPlaying(smoke);
    }
    if (r.Live("FireButton")) {
      s.back = r.Now();
      break;
    }
    if (r.Alpha("Arrow1") != 0) s.offThroughout = false;
    if (hit && r.Now() - s.hit > after) break;
    r.Frame();
  }
  EXPECT_TRUE(hit) << ball << " never landed";
  return s;
}

// The recoil is a short jolt a child can see (a tenth of a unit is ten pixels
// at 16:9), whatever the frame rate, and the barrel comes back to rest.
TEST(Demolition, CannonRecoilShowsAtEveryFrameRate) {
  for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
    SCOPED_TRACE("frame time " + std::to_string(dt));
    Visit r(2);
    ASSERT_TRUE(r.Until([&] { return r.Live("FireButton"); }, 5));
    const float rest = host::GetPosition("canon_recoil").y;
    r.Tap("FireButton");
    float deepest = 0;
    bool fired = false;
    for (int k = 0; k < std::lround(3 / dt); ++k) {
      r.h.Frame(dt);
      fired = fired || r.Parent("ball1") == "scene1";
      deepest = std::min(deepest, host::GetPosition("canon").y - rest);
    }
    EXPECT_TRUE(fired);
    EXPECT_LT(deepest, -0.1f);
    EXPECT_GT(deepest, -0.6f) << "a jolt, not a jump off the carriage";
    EXPECT_NEAR(host::GetPosition("canon").y, rest, 1e-4f);
  }
}

TEST(Demolition, ThreeShotsAngleCountAndFireButtonTiming) {
  Visit r(2);
  EXPECT_EQ(r.Text("count"), "0");
  EXPECT_FALSE(r.Live("FireButton"));
  r.Seconds(0.9);
  EXPECT_FALSE(r.Live("FireButton")) << "the button waits a second at start";
  EXPECT_EQ(r.Alpha("Arrow1"), 0);

  struct Want {
    float angle;
    const char* before;
    const char* after;
  };
  const Want want[] = {{20, "0", "1"}, {0, "1", "2"}, {-20, "2", "3"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("shot " + std::to_string(i + 1));
    const Shot s = FireOnce(r, 10);
    EXPECT_NEAR(s.angle, want[i].angle, 1e-3);
    EXPECT_EQ(s.textAtFire, want[i].before) << "the count changes when the ball lands, not when it is fired";
    EXPECT_EQ(s.textAtHit, want[i].after);
    EXPECT_TRUE(s.offThroughout);
    // Tap, 0.5 s, then 0.1 s delay and a 1.25 s turn before the ball leaves; 0.3 s of flight.
    EXPECT_NEAR(s.fired - s.tap, 0.5 + 0.1 + 1.25, 2.5 * kDt);
    EXPECT_NEAR(s.hit - s.fired, 0.3, 1.5 * kDt);
    // The ball strikes its own crack, which then rides on its own part.
    const std::string k = std::to_string(i + 1);
    EXPECT_EQ(r.Parent("crack" + k), "building" + k);
    EXPECT_EQ(r.Alpha("crack" + k), 1);
    if (i < 2) {
      EXPECT_NEAR(s.back - s.hit, 1.5, 1.5 * kDt) << "the button returns 1.5 s after the hit";
      EXPECT_TRUE(s.smokeAtHit) << "the first two smokes rise at once";
    } else {
      EXPECT_LT(s.back, 0) << "off for good after the third hit";
      EXPECT_FALSE(s.smokeAtHit);
    }
  }
  EXPECT_FALSE(r.Live("FireButton"));
  EXPECT_EQ(r.Text("count"), "3");
  EXPECT_TRUE(r.diags.empty()) << r.diags.front();
}

TEST(Demolition, TapsWhileTheButtonIsOffFireNothing) {
  Visit r(2);
  r.Seconds(0.5);
  r.Tap("FireButton");  // before FireButtonTrue
  EXPECT_EQ(FireNumber(), 0);
  ASSERT_TRUE(r.Until([&] { return r.Live("FireButton"); }, 2));
  r.Tap("FireButton");
  ASSERT_EQ(FireNumber(), 1);
  const double tap = r.Now();
  // Waiting to turn, turning, the ball in flight, after the hit: off every time.
  for (double t : {0.3, 1.0, 2.0, 3.0}) {
    r.Seconds(t - (r.Now() - tap));
    r.Tap("FireButton");
  }
  EXPECT_EQ(FireNumber(), 1);
}

TEST(Demolition, TheBuildingPartTipsDropsAndShrinks) {
  Visit r(2);
  FireOnce(r);
  r.Seconds(1.5);  // every tween of the struck part is over
  EXPECT_NEAR(host::GetRotation("building1").z, 65, 1e-3);
  EXPECT_NEAR(host::GetPosition("building1").y, 0.65f, 1e-3);
  host::Vec3 s = host::GetLocalScale("building1");
  EXPECT_NEAR(s.x, 0.7f, 1e-4);
  EXPECT_NEAR(s.y, 0.7f, 1e-4);
  // The others stand untouched.
  EXPECT_EQ(host::GetRotation("building2").z, 0);
  EXPECT_EQ(host::GetLocalScale("building3").x, 1);
}

TEST(Demolition, ThirdSmokeAndCannonReturnComeOneSecondAfterTheThirdHit) {
  Visit r(2);
  FireOnce(r);
  FireOnce(r);
  const Shot third = FireOnce(r, 0);
  EXPECT_FALSE(host::IsParticlesPlaying("Smoke3"));
  EXPECT_TRUE(r.h.logLines().empty());
  ASSERT_TRUE(r.Until([&] { return host::IsParticlesPlaying("Smoke3"); }, 2));
  EXPECT_NEAR(r.Now() - third.hit, 1.0, 1.5 * kDt);
  EXPECT_EQ(r.h.logLines(), std::vector<std::string>{" Next Button Comes in the Scene 1 ... Canon Fire "});
  EXPECT_NEAR(host::GetRotation("canon").z, -20, 1e-3) << "the turn back waits 0.1 s";
  r.Seconds(0.1 + 0.625);
  EXPECT_NEAR(host::GetRotation("canon").z, -10, 0.5) << "half way back";
  r.Seconds(0.7);
  EXPECT_NEAR(host::GetRotation("canon").z, 0, 1e-3);

  // The skeleton's ending: next bounces in and its tap loads stage 2.
  r.Seconds(1.5);
  ExpectNear(host::GetPosition("next"), {3.5f, -1.5f, 0});
  r.Tap("next");
  EXPECT_EQ(r.h.sceneIndex(), 3);
  EXPECT_TRUE(r.diags.empty()) << r.diags.front();
}

TEST(Demolition, AReplayStartsAgainFromTheFirstShot) {
  Visit r(2);
  for (int i = 0; i < 3; ++i) FireOnce(r);
  ASSERT_EQ(FireNumber(), 3);
  r.Load(2);  // entered again, as after the finale's replay
  EXPECT_EQ(FireNumber(), 0);
  EXPECT_EQ(r.Text("count"), "0");
  const Shot s = FireOnce(r);
  EXPECT_EQ(FireNumber(), 1);
  EXPECT_NEAR(s.angle, 20, 1e-3);
  EXPECT_EQ(s.textAtHit, "1");
  EXPECT_EQ(r.Parent("ball2"), "canon") << "the second ball waits in the barrel";
}

// ------------------------------------------------------------------ stage 2

const std::string kCollision = " Truck And Debris  Collision ";
std::string Piece(int i) { return "d" + std::to_string(i); }

// From the stage's start to the loader's arrival at the far side.
void Drive(Visit& r) {
  ASSERT_TRUE(r.Until([&] { return r.Live("right"); }, 10));
  r.Tap("right");
  ASSERT_TRUE(r.Until([&] { return !r.Live("right"); }, 12));
}

TEST(DebrisClearing, TheDriveCatchesEveryPieceOnceIntoTheBucket) {
  Visit r(3);
  ASSERT_TRUE(r.Until([&] { return r.Live("right"); }, 10));
  EXPECT_EQ(r.Alpha("Arrow11"), 1);
  EXPECT_EQ(r.Alpha("right"), 1);
  ExpectNear(host::GetPosition("truck1"), {-7.54f, -0.5215f, 0});
  EXPECT_EQ(DebrisNumber(), 0) << "nothing is caught on the way in";
  r.Tap("right");
  EXPECT_EQ(r.Alpha("Arrow11"), 0);
  ASSERT_TRUE(r.Until([&] { return !r.Live("right"); }, 12));
  ExpectNear(host::GetPosition("truck1"), {3.15f, -0.5215f, 0});

  EXPECT_EQ(DebrisNumber(), 16);
  EXPECT_EQ(r.LogCount(kCollision), 16) << "once per piece, though it rides inside the trigger afterwards";
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(r.LogCount(" Debris Count = " + std::to_string(n)), 1) << n;
  const host::Vec3 box = host::GetLocalPosition("box");
  for (int i = 1; i <= 16; ++i) {
    SCOPED_TRACE(Piece(i));
    host::Object& d = host::Find(Piece(i));
    EXPECT_EQ(d.tag, "Untagged");
    EXPECT_FALSE(d.collider->enabled);
    EXPECT_EQ(r.Parent(Piece(i)), "box");
    ExpectNear(d.localPosition(), {box.x - 0.72f, box.y + 1.42f, 0}, 1e-5f);
    EXPECT_NEAR(d.localScale().x, 0.3f, 1e-6);
    EXPECT_NEAR(d.localScale().y, 0.4f, 1e-6);
  }
  EXPECT_TRUE(r.diags.empty()) << r.diags.front();
}

TEST(DebrisClearing, EverythingGoesToTheCarrierAndTheStageEnds) {
  Visit r(3);
  // Two pieces the loader will not pick up.
  for (int i : {4, 11}) host::SetTag(Piece(i), "Untagged");
  Drive(r);
  EXPECT_EQ(DebrisNumber(), 14);
  EXPECT_EQ(r.Parent(Piece(4)), "");

  ASSERT_TRUE(r.Until([&] { return r.Live("up"); }, 8));
  ExpectNear(host::GetPosition("truck2"), {7.8f, -0.6122f, 0});
  EXPECT_EQ(r.Alpha("Arrow12"), 1);
  r.Tap("up");
  EXPECT_FALSE(r.Live("up"));
  EXPECT_EQ(r.Alpha("up"), 0);

  // Arm up, bucket tipped, every piece let go.
  ASSERT_TRUE(r.Until([&] { return r.Parent(Piece(1)) == "scene2"; }, 6));
  EXPECT_NEAR(host::GetRotation("long").z, 85, 1e-3);
  EXPECT_NEAR(host::GetRotation("box").z, -87, 1e-3);
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(r.Parent(Piece(i)), "scene2") << Piece(i);

  r.Seconds(0.5 + 1.05);  // DebrisMove, then the 1 s flight
  for (int i = 1; i <= 16; ++i) {
    SCOPED_TRACE(Piece(i));
    ExpectNear(host::GetPosition(Piece(i)), {7.8f, -0.6122f + 0.5f, 0});
  }
  ASSERT_TRUE(r.Until([&] { return r.Parent(Piece(16)) == "truck2"; }, 3));
  EXPECT_TRUE(host::IsSoundPlaying("coolsound"));
  EXPECT_TRUE(host::IsParticlesPlaying("Hit2"));

  // The carrier leaves with its load; arm and bucket come back; the ending follows.
  const std::string end = " Next Button Comes in the Scene 2 .... Debris Pick .... Surface Clean ";
  ASSERT_TRUE(r.Until([&] { return r.LogCount(end) == 1; }, 10));
  ExpectNear(host::GetPosition("truck2"), {11.55f, -0.6122f, 0});
  for (int i = 1; i <= 16; ++i) ExpectNear(host::GetPosition(Piece(i)), {11.55f, -0.6122f + 0.5f, 0});
  EXPECT_NEAR(host::GetRotation("box").z - host::GetRotation("long").z, -85, 1e-3);
  EXPECT_NEAR(host::GetRotation("long").z, 0, 1e-3);

  r.Seconds(1.05);
  EXPECT_TRUE(host::IsSoundPlaying("wellsound"));
  EXPECT_TRUE(host::IsParticlesPlaying("Line2"));
  r.Seconds(1.1);
  ExpectNear(host::GetPosition("next"), {8.5f, -1.95f, 0});
  r.Tap("next");
  EXPECT_EQ(r.h.sceneIndex(), 4);
  EXPECT_TRUE(r.diags.empty()) << r.diags.front();
}

TEST(DebrisClearing, TheCountCarriesOnAcrossAReplay) {
  Visit r(3);
  Drive(r);
  ASSERT_EQ(DebrisNumber(), 16);
  r.Load(3);
  Drive(r);
  EXPECT_EQ(DebrisNumber(), 32);
  EXPECT_EQ(r.LogCount(" Debris Count = 17"), 1);
  EXPECT_EQ(r.LogCount(" Debris Count = 32"), 1);
  EXPECT_EQ(r.LogCount(" Debris Count = 1"), 1);
}

// Where the drive stands, every quarter second until the carrier comes.
std::vector<float> Track(Visit& r, const std::function<void(double)>& during) {
  std::vector<float> out;
  const double start = r.Now();
  while (r.Now() - start < 10.5) {
    during(r.Now() - start);
    for (const char* o : {"truck1", "LumoCamera"}) out.push_back(host::GetPosition(o).x);
    out.push_back(host::GetRotation("tyre11").z);
    out.push_back(static_cast<float>(DebrisNumber()));
    r.Seconds(0.25);
  }
  return out;
}

TEST(DebrisClearing, ASecondTapOnRightDuringTheDriveChangesNothing) {
  auto play = [](bool again) {
    Visit r(3);
    EXPECT_TRUE(r.Until([&] { return r.Live("right"); }, 10));
    r.Tap("right");
    bool tapped = false;
    auto v = Track(r, [&](double t) {
      if (tapped || t < 3) return;
      tapped = true;
      EXPECT_TRUE(r.Live("right")) << "the button stays on during the drive";
      if (again)
        r.Tap("right");
      else
        r.Frame(2);  // the same two frames a tap takes
    });
    v.push_back(r.Live("up") ? 1.0f : 0.0f);
    return v;
  };
  const std::vector<float> once = play(false), twice = play(true);
  EXPECT_EQ(once, twice);
}

TEST(DebrisClearing, StopOneHaltsTheDriveUntilTheNextTap) {
  Visit r(3);
  ASSERT_TRUE(r.Until([&] { return r.Live("right"); }, 10));
  r.Tap("right");
  r.Seconds(3);
  host::Find("scene2").behaviours().front()->Call("Stop1");
  EXPECT_EQ(r.Alpha("Arrow11"), 1);
  const host::Vec3 truck = host::GetPosition("truck1"), cam = host::GetPosition("LumoCamera");
  const float tyre = host::GetRotation("tyre11").z;
  r.Seconds(2);
  ExpectNear(host::GetPosition("truck1"), truck, 1e-6f);
  ExpectNear(host::GetPosition("LumoCamera"), cam, 1e-6f);
  EXPECT_EQ(host::GetRotation("tyre11").z, tyre);
  r.Tap("right");
  EXPECT_EQ(r.Alpha("Arrow11"), 0);
  ASSERT_TRUE(r.Until([&] { return !r.Live("right"); }, 12));
  ExpectNear(host::GetPosition("truck1"), {3.15f, -0.5215f, 0});
  EXPECT_EQ(DebrisNumber(), 16);
}

// The collider on its own: which contacts count.
TEST(TruckColliderTrigger, OnlyDebrisTouchingTheObjectNamedTruckColliderIsCaught) {
  struct Case {
    const char* holder;  // name of the object carrying the component
    const char* tag;     // tag of the piece
    bool caught;
  };
  for (Case c : {Case{"TruckCollider", "debris", true}, Case{"TruckCollider", "Untagged", false},
                 Case{"OtherCollider", "debris", false}}) {
    SCOPED_TRACE(std::string(c.holder) + " / " + c.tag);
    GameManager::ResetForTests();
    host::Host h(host::HostConfig{});
    std::vector<std::string> logs;
    h.SetLogSink([&](const std::string& s) { logs.push_back(s); });
    const nlohmann::json doc = {
        {"objects",
         {{{"name", "box"}, {"position", {0.36, -0.71}}},
          {{"name", c.holder},
           {"position", {-3, 0}},
           {"collider", {{"size", {1, 1, 1}}, {"trigger", true}}},
           {"behaviours", {"TruckCollider"}}},
          {{"name", "piece"}, {"tag", c.tag}, {"position", {0, 0}}, {"collider", {{"size", {0.5, 0.5, 1}}}}}}}};
    host::LoadScene(h.world(), doc, "fixture");
    // Sweep across the piece's place, away and back again. A caught piece lands
    // (box's local position + (-0.72, 1.42)) on the very spot it was caught.
    for (float x : {-3.0f, -1.0f, 0.0f, 1.0f, 3.0f, 0.0f, -3.0f, 0.0f}) {
      host::SetPosition(c.holder, {x, 0, 0});
      h.Frame(0.02f);
    }
    const int want = c.caught ? 1 : 0;
    EXPECT_EQ(GameManager::Instance()->DebrisNumber, want);
    EXPECT_EQ(static_cast<int>(std::count(logs.begin(), logs.end(), kCollision)), want);
    host::Object& piece = host::Find("piece");
    EXPECT_EQ(piece.tag, c.caught ? "Untagged" : c.tag);
    EXPECT_EQ(piece.collider->enabled, !c.caught);
    if (c.caught) {
      EXPECT_EQ(logs, (std::vector<std::string>{kCollision, " Debris Count = 1"}));
      // Into the bucket: its spot is worked out from the bucket's own local position.
      EXPECT_EQ(h.world().Get(piece.parent())->name, "box");
      ExpectNear(piece.localPosition(), {0.36f - 0.72f, -0.71f + 1.42f, 0}, 1e-5f);
      ExpectNear(host::GetPosition("piece"), {0, 0, 0}, 1e-5f);
    }
  }
}

}  // namespace
