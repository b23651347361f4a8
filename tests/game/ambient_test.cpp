// The ambient behaviours: endless and long rotations, the pointer dial,
// texture and strip scrolling, the music holder across scene loads, the
// inside-out mesh and the crack trigger.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/effects/BgSoundController.h"
#include "game/effects/bgScrollling.h"
#include "tests/game/frame_support.h"
#include "tests/game/interaction_fixture.h"

using fixture::ExpectVec;
using fixture::Stage;
using host::Vec3;

namespace {

namespace fs = std::filesystem;

// The text is put between brackets, so `thing` may hold several objects separated by commas, as
// the scrolling and crack tests do. `materials` must be a JSON object of its own, and an empty
// string leaves the scene as DragScene built it.
std::unique_ptr<Stage> OneThing(const std::string& thing, float dt, const std::string& materials = "") {
  nlohmann::json doc = fixture::DragScene("[" + thing + "]");
  if (!materials.empty()) doc["materials"] = nlohmann::json::parse(materials);
  return std::make_unique<Stage>(doc, dt);
}

// Degrees taken into (-180, 180], to compare angles that may differ by turns.
float Wrap180(float a) {
  // fmod keeps the sign of its argument, so r lies between -360 and 360 and can need a correction
  // from either side. For example, 190 becomes -170, -200 becomes 160, and -540 leaves -180, which
  // is taken to 180 so that a half turn has one form only.
  float r = std::fmod(a, 360.0f);
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  return r;
}

TEST(Rotations, LoopRotateMakesTwoTurnsEverySixteenSecondsAndStartsAgain) {
  auto s = OneThing(R"({"name": "thing", "sprite": {}, "behaviours": ["LoopRotate"]})", 0.25f);
  // From 0 the short way to -1080 is -720, at 45 degrees a second.
  struct At {
    // Seconds since the start, and the angle expected then.
    float t, z;
  };
  int frames = 0;
  float lowest = 0;
  // One stage runs through all the samples, so their times must rise. A cycle is 720 / 45 = 16 s:
  // at 15.75 s the angle is -708.75, and at 16.25 s a quarter second of the second cycle gives
  // -11.25. The samples stand on both sides of the restart, not on it.
  for (At a : {At{4, -180}, At{8, -360}, At{15.75f, -708.75f}, At{16.25f, -11.25f}, At{24, -360}, At{31.75f, -708.75f},
               At{40, -360}}) {
    // The small slack keeps rounding from adding a frame; 4 s is 16 frames of 0.25 s.
    while (frames * 0.25f < a.t - 1e-4f) {
      s->Frame();
      ++frames;
      // Taken on every frame, so that an overshoot between two samples shows as well.
      lowest = std::min(lowest, host::GetRotation("thing").z);
    }
    EXPECT_NEAR(host::GetRotation("thing").z, a.z, 1e-2f) << "at " << a.t;
  }
  // The slack is for float rounding only; a turn that ran on towards -1080 would fail here.
  EXPECT_GE(lowest, -720.001f) << "never past two turns";
  EXPECT_TRUE(s->diags.empty());
}

// The long turn is checked at its first frame, about half way and past its end, so a wrong speed,
// a wrong direction and a missing stop each fail at a different place.
TEST(Rotations, RotationSpinsSlowlyFromFiveDegreesAndStops) {
  auto s = OneThing(R"({"name": "thing", "sprite": {}, "behaviours": ["Rotation"]})", 0.25f);
  s->Frame();
  // Turned to 5 at once, then towards -15000 taken one turn short: -14640,
  // 14645 degrees at 20 a second, 732.25 s.
  EXPECT_NEAR(host::GetRotation("thing").z, 5 - 20 * 0.25f, 1e-3f);
  // With the frame already run this makes 1464 frames, or 366 s, and the angle should be 5 - 7320
  // = -7315.
  s->Frame(4 * 366 - 1);
  EXPECT_NEAR(host::GetRotation("thing").z, 5 - 20 * 366.0f, 0.05f) << "half way, still turning";
  // 1468 more frames bring the clock to 733 s, just past the 732.25 s the turn takes, so the last
  // step has to be cut short at the target.
  s->Frame(4 * 367);
  const float end = host::GetRotation("thing").z;
  EXPECT_NEAR(end, -14640, 0.05f);
  // A further minute at 20 degrees a second would be 1200 degrees, so the exact comparison below
  // shows that nothing turns any more.
  s->Frame(4 * 60);
  EXPECT_EQ(host::GetRotation("thing").z, end) << "stopped for good";
  EXPECT_TRUE(s->diags.empty());
}

// A dial at (2, 1) with a 3 x 3 collider, turned by the pointer on its face.
TEST(Dial, FollowsThePointerWithoutJumpingFromWhereItWasGrabbed) {
  struct Case {
    float startZ;          // the dial's angle before the grab
    float grabDeg, grabR;  // where the finger goes down, about the centre
    // Where the finger goes next, in degrees about the centre at the same radius; each entry is
    // one move and one frame.
    std::vector<float> dragDeg;
  };
  // The three cases have the finger start level with the dial, ahead of it, and far from an angle
  // below -180. The grab radii stay under 1.5, half the collider's side, so the press lands on the
  // dial whatever its turn.
  const Case cases[] = {
      {0, 0, 1, {30, 90, 180, -90}},        // on the centre line
      {30, 58, 0.9f, {100, 200, 300}},      // off the line: the dial keeps its 30 degrees' lead
      {-200, -135, 1.2f, {-100, 0, 170}},   // turned past a half turn before the grab
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startZ);
    auto s = OneThing(R"({"name": "dial", "position": [2, 1], "rotation": )" + std::to_string(c.startZ) +
                          R"(, "sprite": {}, "collider": {"size": [3, 3, 1]}, "behaviours": ["RotateAxix"]})",
                      1.0f / 60);
    s->Frame();
    // Converts an angle and a radius about the dial's centre (2, 1) to a world point; 57.29578 is
    // degrees per radian.
    auto at = [](float deg, float r) {
      const float a = deg / 57.29578f;
      return Vec3{2 + r * std::cos(a), 1 + r * std::sin(a), 0};
    };
    s->Press(at(c.grabDeg, c.grabR));
    s->Frame();
    // The press is logged once. The size check after the release relies on this being the only
    // line so far.
    EXPECT_EQ(s->h.logLines(), std::vector<std::string>{"123"});
    // Held still: the drag of the first frame leaves the dial where it was.
    s->Frame();
    EXPECT_NEAR(Wrap180(host::GetRotation("dial").z - c.startZ), 0, 0.05f);
    for (float d : c.dragDeg) {
      s->MoveTo(at(d, c.grabR));
      s->Frame();
      SCOPED_TRACE(d);
      // The dial must turn by as much as the finger has, counted from the grab: started at 30 and
      // grabbed at 58, a finger at 100 gives 30 + 100 - 58 = 72. The difference is wrapped because
      // the dial may report the same direction a whole turn away.
      EXPECT_NEAR(Wrap180(host::GetRotation("dial").z - (c.startZ + d - c.grabDeg)), 0, 0.05f);
    }
    s->Release();
    s->Frame();
    EXPECT_EQ(s->h.logLines().size(), 1u) << "logs on the grab only";
    EXPECT_TRUE(s->diags.empty());
  }
}

// A backdrop and a second sprite sharing its material, the particles the
// scroll starts, and a scroll of `speed`.
std::unique_ptr<Stage> Scrolling(float speed, float dt) {
  // The text closes the first object and goes on with two more. The material starts at (0.3, 0.1),
  // not at zero, so that an offset put back can be told from one that was reset.
  return OneThing(R"({"name": "sky", "sprite": {"picture": "sky", "material": "clouds"},
                     "behaviours": [{"kind": "bgScrollling", "fields": {"speed": )" +
                      std::to_string(speed) + R"(}}]},
                   {"name": "sky2", "sprite": {"picture": "sky", "material": "clouds"}},
                   {"name": "collision", "particles": {"loop": true, "order": 7}})",
                  dt, R"({"clouds": {"offset": [0.3, 0.1]}})");
}

TEST(Scrolling, TextureOffsetFollowsTimeWrappedAndIsLoggedEveryFrame) {
  struct Case {
    float speed;
    std::vector<std::string> logs;  // frames at 0, 0.5, 1, 1.5, 2 s
  };
  // The offset is time times speed, brought into 0..1: at 0.5 a second, 2 s gives 1, which wraps
  // to 0, and at -0.25 a second, 0.5 s gives -0.125, which wraps to 0.875.
  const Case cases[] = {
      {0, {"X1 :0", "X1 :0", "X1 :0", "X1 :0", "X1 :0"}},
      {0.5f, {"X1 :0", "X1 :0.25", "X1 :0.5", "X1 :0.75", "X1 :0"}},
      {-0.25f, {"X1 :0", "X1 :0.875", "X1 :0.75", "X1 :0.625", "X1 :0.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    auto s = Scrolling(c.speed, 0.5f);
    // The first frame runs at time 0, so five frames of half a second end at 2 s.
    s->Frame(5);
    EXPECT_EQ(s->h.logLines(), c.logs);
    // Shared: both sprites show the same offset, y held at 0.
    const float want = std::stof(c.logs.back().substr(4));
    for (const char* n : {"sky", "sky2"}) {
      EXPECT_FLOAT_EQ(host::GetTextureOffset(n).x, want) << n;
      EXPECT_FLOAT_EQ(host::GetTextureOffset(n).y, 0) << n;
    }
    auto* scroll = host::GetComponent<bgScrollling>("sky");
    // The material's own offset is remembered although the scroll has been writing over it; it is
    // what gets restored when the scroll is disabled.
    EXPECT_FLOAT_EQ(scroll->savedOffset.x, 0.3f);
    EXPECT_FLOAT_EQ(scroll->savedOffset.y, 0.1f);
    // The scene gives the particles order 7, so 50 can only have been set while running.
    EXPECT_EQ(host::GetSortingOrder("collision"), 50);
    EXPECT_TRUE(host::IsParticlesPlaying("collision"));
    EXPECT_TRUE(s->diags.empty());
  }
}

TEST(Scrolling, SpeedZeroKeepsTheOffsetAtZero) {
  // The behaviour is named without fields, so this runs on the speed it has by default.
  auto s = OneThing(R"({"name": "sky", "sprite": {"material": "clouds"}, "behaviours": ["bgScrollling"]},
                       {"name": "collision", "particles": {}})",
                    1.0f / 60, R"({"clouds": {}})");
  // Checked after each frame with ASSERT, so the test ends at the first frame that drifts instead
  // of reporting up to 120 failures.
  for (int k = 0; k < 120; ++k) {
    s->Frame();
    ASSERT_EQ(host::GetTextureOffset("sky").x, 0);
    ASSERT_EQ(host::GetTextureOffset("sky").y, 0);
  }
  EXPECT_EQ(s->h.logLines().size(), 120u);
  EXPECT_EQ(s->h.logLines().back(), "X1 :0");
}

// The offset is read through sky2, which stays active and shares the material, so it shows what
// the change means for other users of that material.
TEST(Scrolling, DisablingPutsTheOffsetFoundAtStartBack) {
  auto s = Scrolling(0.5f, 0.5f);
  s->Frame(2);
  // The second frame is at 0.5 s, and half a second at 0.5 a second is 0.25.
  ASSERT_FLOAT_EQ(host::GetTextureOffset("sky2").x, 0.25f);
  // No frame runs between this call and the checks: the restore has to happen during the
  // deactivation itself.
  host::SetActive("sky", false);
  EXPECT_FLOAT_EQ(host::GetTextureOffset("sky2").x, 0.3f);
  EXPECT_FLOAT_EQ(host::GetTextureOffset("sky2").y, 0.1f);
  s->Frame(2);
  EXPECT_FLOAT_EQ(host::GetTextureOffset("sky2").x, 0.3f) << "no more scrolling while off";
}

TEST(Scrolling, WithoutItsParticlesTheScrollStillRuns) {
  auto s = OneThing(R"({"name": "sky", "sprite": {"material": "clouds"},
                        "behaviours": [{"kind": "bgScrollling", "fields": {"speed": 0.5}}]})",
                    0.5f, R"({"clouds": {}})");
  s->Frame(2);
  // Two frames have run, so a single diagnostic also shows that the failure is not repeated on
  // each update.
  EXPECT_EQ(s->diags.size(), 1u) << "the missing \"collision\" ends the start";
  EXPECT_FLOAT_EQ(host::GetTextureOffset("sky").x, 0.25f);
}

TEST(Scrolling, StripTravelsAlongItsOwnAxes) {
  struct Case {
    const char* what;
    std::string extra;
    Vec3 after1s;  // from (1, 2, 3)
  };
  // Over one second the default moves x from 1 to 1 - 3 = -2. A quarter turn takes left (-1, 0) to
  // (0, -1), so y goes from 2 to -1. In the last case speed and direction multiply by component to
  // (0.5, -2), giving (1.5, 0). The depth of 3 is kept in each.
  const Case cases[] = {
      {"defaults: left at 3 a second", "", {-2, 2, 3}},
      {"turned a quarter: its left is down", R"(, "rotation": 90)", {1, -1, 3}},
      {"set speed and direction", R"(, "behaviours": [{"kind": "ScrollScript", "fields": {"speed": [0.5, 2], "direction": [1, -1]}}])",
       {1.5f, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string thing = R"({"name": "strip", "position": [1, 2, 3], "sprite": {})" + c.extra;
    // The plain behaviour is added only when the case brings no "behaviours" of its own, so that
    // the object never has the key twice.
    if (c.extra.find("behaviours") == std::string::npos) thing += R"(, "behaviours": ["ScrollScript"])";
    auto s = OneThing(thing + "}", 0.125f);
    // Eight frames of 0.125 s make exactly one second.
    s->Frame(8);
    ExpectVec(host::GetPosition("strip"), c.after1s, 1e-4f);
  }
}

// Audio that counts what it was asked to play.
class CountingAudio : public host::AudioBackend {
 public:
  // The clips in the order they were asked for, repeats included; stopping a voice does not take
  // its clip out.
  std::vector<std::string> plays;
  int Play(const std::string& clip, bool, float, double) override {
    plays.push_back(clip);
    playing_.push_back(true);
    // A voice is its index in playing_. Entries are never removed, so a voice number stays valid
    // after others stop.
    return static_cast<int>(playing_.size()) - 1;
  }
  void Stop(int voice) override { playing_.at(static_cast<size_t>(voice)) = false; }
  // The time is ignored: a voice sounds until it is stopped, however short its clip. at() throws
  // on a voice that Play never gave out.
  bool IsPlaying(int voice, double) const override { return playing_.at(static_cast<size_t>(voice)); }
  int Voices() const { return static_cast<int>(std::count(playing_.begin(), playing_.end(), true)); }

 private:
  std::vector<bool> playing_;
};

// Scene files in a fresh folder: 0 holds the music holder, 1 does not.
class SceneLoads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The holder is kept in a static that outlives a host, so it is cleared before and after each
    // test to keep one test's holder out of the next.
    BgSoundController::ResetForTests();
    Write("holder.json", R"({"materials": {"clouds": {"offset": [0.3, 0]}}, "objects": [
      {"name": "cam", "position": [0, 0, -10], "camera": {"size": 5}},
      {"name": "music", "audio": {"clip": "tune", "loop": true, "playOnAwake": true}, "behaviours": ["BgSoundController"]},
      {"name": "sky", "sprite": {"material": "clouds"}, "behaviours": [{"kind": "bgScrollling", "fields": {"speed": 0.1}}]},
      {"name": "collision", "particles": {}}]})");
    // The same material name as in the holder scene but with no offset, so an offset of 0.3 seen
    // here can only have come from the other scene.
    Write("plain.json", R"({"materials": {"clouds": {}}, "objects": [
      {"name": "cam", "position": [0, 0, -10], "camera": {"size": 5}},
      {"name": "far", "sprite": {"material": "clouds"}}]})");
  }
  void TearDown() override {
    // The host is closed while the static holder and the scene files still exist; only then are
    // they cleared away, and h_ is dropped because it points at the closed host.
    run_.Close();
    h_ = nullptr;
    BgSoundController::ResetForTests();
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(support::ScratchDir(), ec);
  }
  void Write(const std::string& name, const std::string& text) { support::WriteFile(support::ScratchDir() / name, text); }
  host::Host& Start(int index) {
    host::HostConfig c;
    // The order sets the indices the tests use: 0 is the holder scene, 1 the plain one.
    c.buildTable = {(support::ScratchDir() / "holder.json").string(), (support::ScratchDir() / "plain.json").string()};
    h_ = &run_.Restart(c, dt_);  // one host at a time
    // Set before the load, so that a sound that plays on awake already reaches the counting audio.
    h_->SetAudio(&audio_);
    h_->SetKeepLog(false);
    h_->LoadNow(index);
    h_->Frame(dt_);
    return *h_;
  }
  // Asks for a scene as the game would, between frames. Loading the holder scene again brings a
  // second "music" object for a while, so look at counts only after both frames.
  void Load(int index) {
    h_->RequestLoad(index);
    h_->Frame(dt_);
    h_->Frame(dt_);  // the second holder goes at the end of this one
  }
  int Count(const std::string& name) {
    int n = 0;
    // Goes through the whole world, since a lookup by name gives one object and would hide a
    // duplicate.
    h_->world().Each([&](host::Object& o) { n += o.name == name; });
    return n;
  }

  const float dt_ = 1.0f / 60;
  // Declared before run_ and so destroyed after it: the host is given this object's address.
  CountingAudio audio_;
  support::Harness run_;
  host::Host* h_ = nullptr;
  // Must stay below run_, because it binds to a member of it.
  std::vector<std::string>& diags_ = run_.diags;
};

TEST_F(SceneLoads, OneMusicHolderPlaysOnUnrestartedWhateverIsLoaded) {
  // The first number is the starting scene and the rest are loads. They cover reloading the holder
  // scene, leaving and returning, two returns in a row, and a start where no holder exists yet.
  const std::vector<std::vector<int>> runs = {{0, 0}, {0, 1, 0}, {0, 1, 0, 0, 1}, {1, 0, 1, 0}};
  for (const auto& run : runs) {
    SCOPED_TRACE(testing::Message() << "starting at " << run[0] << ", then " << run.size() - 1 << " loads");
    // Cleared for each run, or the clips played in the run before would be counted in the check
    // for a single play.
    audio_ = CountingAudio{};
    BgSoundController::ResetForTests();
    Start(run[0]);
    host::BehaviourId first{};
    double startedAt = -1;
    for (size_t i = 1; i < run.size(); ++i) {
      Load(run[i]);
      BgSoundController* kept = BgSoundController::Instance();
      // The first holder seen after a load sets the id and start time that later loads are
      // compared with. What happened before that, from Start on, is covered by the list of plays
      // at the end.
      if (!first.valid() && kept) {
        first = kept->id();
        startedAt = host::Find("music").audio->startedAt;
      }
      // Nothing to compare until a holder has woken, as would be the case in a run that loaded the
      // plain scene twice first.
      if (!first.valid()) continue;
      SCOPED_TRACE(i);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->id(), first) << "the first holder stays";
      EXPECT_EQ(Count("music"), 1);
      EXPECT_EQ(host::Find("music").audio->startedAt, startedAt) << "not restarted";
      EXPECT_TRUE(host::IsSoundPlaying("music"));
    }
    // Each visit to the holder scene brings another sound marked to play on awake, so one entry
    // means that the later copies never got as far as playing.
    EXPECT_EQ(audio_.plays, std::vector<std::string>{"tune"}) << "played once, never doubled";
    EXPECT_EQ(audio_.Voices(), 1);
    EXPECT_TRUE(diags_.empty()) << diags_.front();
  }
}

TEST_F(SceneLoads, NoHolderBeforeTheFirstWakes) {
  Start(1);
  EXPECT_EQ(BgSoundController::Instance(), nullptr);
  EXPECT_TRUE(audio_.plays.empty());
}

TEST_F(SceneLoads, LeavingTheSceneRestoresTheSharedOffset) {
  Start(0);
  h_->Frame(dt_);
  // Start has run the frame at time 0, so after one more the clock is at 1/60 s and the offset is
  // 0.1 / 60.
  ASSERT_NEAR(host::GetTextureOffset("sky").x, 0.1f / 60, 1e-6f) << "scrolled from 0 by the clock";
  Load(1);
  // If the scroll did not restore on unload, this would still be near 0.0017.
  EXPECT_FLOAT_EQ(host::GetTextureOffset("far").x, 0.3f) << "the next scene finds the material as it was";
}

// The real scenes: the holder wakes in the menu, and its tune is the only
// looping sound from there through the stages and back to the menu.
TEST(MusicAcrossTheGame, OneTuneThatNothingRestartsOrDoubles) {
  frame_test::Game g;
  g.h().LoadNow(0);
  g.Frames(2);
  ASSERT_TRUE(host::IsSoundPlaying("BgMusic"));
  const double startedAt = host::Find("BgMusic").audio->startedAt;
  // Goes up through the stages, back to the menu, loads the menu over itself and goes round again,
  // so the holder meets its own scene several times.
  for (int index : {1, 2, 3, 0, 0, 1, 2, 0}) {
    SCOPED_TRACE(index);
    host::LoadStage(index);
    g.Frames(3);
    ASSERT_EQ(host::BuildIndex(), index);
    int holders = 0;
    g.h().world().Each([&](host::Object& o) {
      holders += o.name == "BgMusic";
      // Looks at each looping source in the world, so a stage that brought its own background tune
      // would be caught whatever its name.
      if (o.audio && o.audio->loop && o.name != "BgMusic") {
        EXPECT_FALSE(host::IsSoundPlaying(o)) << o.name << " would play a second tune";
      }
    });
    EXPECT_EQ(holders, 1);
    EXPECT_TRUE(host::IsSoundPlaying("BgMusic"));
    EXPECT_EQ(host::Find("BgMusic").audio->startedAt, startedAt);
  }
  // The menu's own sound is a short chime over the tune, not a tune of its own.
  const host::AudioSource& own = *host::Find("bgsound").audio;
  EXPECT_FALSE(own.loop);
  EXPECT_NE(own.clip, host::Find("BgMusic").audio->clip);
  EXPECT_TRUE(g.diags.empty()) << g.diags.front();
}

TEST(InsideOut, NormalsNegatedWindingReversedAndGivenToTheCollider) {
  // The second object has the behaviour but no mesh. The collider is left empty in the scene, so
  // the mesh compared further down was given to it during the run.
  auto s = OneThing(R"({"name": "dome", "behaviours": ["ReverseNormals"], "meshCollider": {},
    "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]],
             "normals": [[0, 0, 1], [0, 1, 0], [1, 0, -1], [0.5, -0.5, 0]],
             "submeshes": [[0, 1, 2, 2, 1, 3], [3, 2, 0]]}},
    {"name": "plain", "behaviours": ["ReverseNormals"]})",
                    1.0f / 60);
  s->Frame();
  const host::Mesh m = host::GetMesh("dome");
  const std::vector<Vec3> normals = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 1}, {-0.5f, 0.5f, 0}};
  for (size_t i = 0; i < normals.size(); ++i) ExpectVec(m.normals[i], normals[i], 0);
  // The first two corners of each triangle change places, which flips its facing: (0, 1, 2)
  // becomes (1, 0, 2) and (3, 2, 0) becomes (2, 3, 0). The submeshes stay separate and in order.
  EXPECT_EQ(m.submeshes, (std::vector<std::vector<int>>{{1, 0, 2, 1, 2, 3}, {2, 3, 0}}));
  EXPECT_EQ(m.vertices.size(), 4u);
  const host::Mesh& hit = host::Find("dome").meshCollider->mesh;
  EXPECT_EQ(hit.submeshes, m.submeshes);
  ExpectVec(hit.normals[2], {-1, 0, 1}, 0);
  EXPECT_TRUE(s->diags.empty()) << "an object without a mesh is left alone";
}

// A 2D trigger "wall" with the crack trigger, the crack particle systems, and
// one object that drops into the wall from above on the first physics step.
struct Entry {
  std::string name;
  // The log lines of the single frame, complete and in order.
  std::vector<std::string> logs;
  // The systems that must be playing afterwards, in rising number; any other one playing is a
  // failure.
  std::vector<std::string> started;
};

TEST(CrackTrigger, DestroysWhateverEntersAndStartsItsCrackParticles) {
  // The first two names log an extra line after the common pair and the others do not. "pebble"
  // matches no crack, so it is destroyed like the rest but starts nothing.
  const Entry entries[] = {
      {"crack1", {"Trigger wall", "Trigger crack1", "crack1*******"}, {"crackParticle1", "crackParticle2"}},
      {"crack2", {"Trigger wall", "Trigger crack2", "crack2"}, {"crackParticle3", "crackParticle4", "crackParticle5"}},
      {"crack6", {"Trigger wall", "Trigger crack6"}, {"crackParticle10", "crackParticle11", "crackParticle12"}},
      {"crack11", {"Trigger wall", "Trigger crack11"}, {"crackParticle19", "crackParticle20"}},
      {"pebble", {"Trigger wall", "Trigger pebble"}, {}},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    // The wall covers y from -0.5 to 0.5 and the object from -0.05 to 0.45, so they overlap from
    // the start and one frame is enough for the entry.
    std::string objs = R"({"name": "wall", "position": [0, 0], "collider": {"size": [4, 1, 1], "trigger": true, "kind": "2d"},
                           "behaviours": ["CollisionScript"]},
                          {"name": ")" + e.name + R"(", "position": [0, 0.2], "collider": {"size": [0.5, 0.5, 1], "kind": "2d"}})";
    // All twenty systems exist in each case, so one started by mistake shows up in the list below.
    for (int i = 1; i <= 20; ++i) objs += R"(, {"name": "crackParticle)" + std::to_string(i) + R"(", "particles": {}})";
    auto s = OneThing(objs, 1.0f / 50);
    s->Frame();
    EXPECT_EQ(s->h.logLines(), e.logs);
    EXPECT_EQ(host::TryFind(e.name), nullptr) << "destroyed at the end of the frame";
    std::vector<std::string> playing;
    for (int i = 1; i <= 20; ++i)
      if (host::IsParticlesPlaying("crackParticle" + std::to_string(i))) playing.push_back("crackParticle" + std::to_string(i));
    EXPECT_EQ(playing, e.started);
    EXPECT_TRUE(s->diags.empty());
  }
}

TEST(CrackTrigger, AParticleSystemAlreadyPlayingIsNotRestarted) {
  // The crack object starts inactive, which puts off its entry until the first system has been
  // running for a while. Neither body has a position, so they overlap once it is active. The
  // systems loop over 5 s, far longer than the test, so their time neither wraps nor ends.
  std::string objs = R"({"name": "wall", "collider": {"size": [4, 1, 1], "trigger": true, "kind": "2d"},
                         "behaviours": ["CollisionScript"]},
                        {"name": "crack1", "active": false, "collider": {"size": [0.5, 0.5, 1], "kind": "2d"}},
                        {"name": "crackParticle1", "particles": {"loop": true, "duration": 5, "count": 10}},
                        {"name": "crackParticle2", "particles": {"loop": true, "duration": 5, "count": 10}})";
  auto s = OneThing(objs, 1.0f / 50);
  host::PlayParticles("crackParticle1");
  s->Frame(10);
  const float ran = host::Find("crackParticle1").particles->time;
  // Ten frames of 0.02 s give about 0.2 s; the time must be well above one frame, or a restart
  // could not be told from going on.
  ASSERT_GT(ran, 0.1f);
  host::SetActive("crack1", true);
  s->Frame();
  EXPECT_NEAR(host::Find("crackParticle1").particles->time, ran + 0.02f, 1e-4f) << "went on, not from 0";
  EXPECT_TRUE(host::IsParticlesPlaying("crackParticle2"));
  // At most one frame of 0.02 s can have passed since the entry started it.
  EXPECT_LT(host::Find("crackParticle2").particles->time, 0.03f) << "the idle one starts now";
}

}  // namespace
