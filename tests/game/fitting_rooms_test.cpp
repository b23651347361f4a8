// The furnishing stages on their real scene files: nine pieces of furniture
// (build index 9) and five dishes (build index 10) come in one at a time to a
// pick-up spot and are dragged onto their slots, at 1/60 s frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/stages/fitting/s6_Drag1.h"
#include "game/stages/fitting/s7_Drag1.h"
#include "game/stages/fitting/scene6.h"
#include "game/stages/fitting/scene7.h"
#include "host/api.h"
#include "host/host.h"
#include "tests/game/frame_support.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct Stage {
  const char* script;
  int index;
  int pieces;
  float pickX, pickY;
  const char* drag;
  const char* log;
  int (*counter)();
};
void PrintTo(const Stage& s, std::ostream* os) { *os << s.script; }

const Stage kStages[] = {
    {"scene6", 9, 9, -3.1076f, -2.306f, "s6_Drag1", " Next Button Comes in the scene Scene 6 ... Interiour Designing ",
     [] { return host::GetComponent<scene6>("scene6")->counter; }},
    {"scene7", 10, 5, 0.0903f, -2.5613f, "s7_Drag1", " Next Button Comes in the scene Scene 7 ... Food wala  ",
     [] { return host::GetComponent<scene7>("scene7")->counter; }},
};

std::string Piece(int i) { return "b" + std::to_string(i); }

// A visit to one stage, on the test harness (frame_test::Game): the pointer
// as a finger that stays where it was last moved.
class Visit {
 public:
  explicit Visit(int index) : h(game_.h()) {
    h.LoadNow(index);
    Frame();  // the stage starts
    start = h.time();
  }

  void Frame(long n = 1) { game_.Frames(n); }
  bool Until(const std::function<bool()>& done, double limit) { return game_.Until(done, limit); }

  host::Vec3 Pos(const std::string& name) { return host::GetPosition(name); }
  float Alpha(const std::string& name) { return host::GetSpriteColor(name).a; }
  void Press(const std::string& name) { PressAt(Pos(name)); }
  void PressAt(host::Vec3 world) {
    ASSERT_TRUE(h.InView(world));
    game_.Press(world);
    Frame();
    finger = world;
  }
  // Moves the finger by (dx, dy) in `frames` even steps, one frame each.
  void MoveBy(float dx, float dy, int frames) {
    const host::Vec3 from = finger;
    for (int k = 1; k <= frames; ++k) MoveFinger({from.x + dx * k / frames, from.y + dy * k / frames, 0});
  }
  void Release() {
    game_.Release();
    Frame();
  }
  // Drags the waiting piece towards its slot one frame at a time and stops
  // in the frame of the placement; false if it never came.
  bool PlaceOne(int i) {
    const std::string piece = Piece(i), slot = piece + "a";
    Press(piece);
    const host::Vec3 d = Pos(slot) - Pos(piece);
    const host::Vec3 from = finger;
    for (int k = 1; k <= 40; ++k) {
      MoveFinger({from.x + d.x * k / 40, from.y + d.y * k / 40, 0});
      if (Alpha(slot) == 1) {
        placedAt = h.time();
        return true;
      }
    }
    return false;
  }

 private:
  void MoveFinger(host::Vec3 to) {
    finger = to;
    game_.MoveTo(finger);
    Frame();
  }
  frame_test::Game game_;  // before h, which refers into it

 public:
  host::Host& h;
  std::vector<std::string>& diags = game_.diags;
  double start = 0, placedAt = 0;
  host::Vec3 finger{};
};

class FittingRooms : public ::testing::TestWithParam<Stage> {};

TEST_P(FittingRooms, FirstPieceLeavesOneSecondAfterStartAndIsDraggableOnlyOnArrival) {
  const Stage& st = GetParam();
  Visit v(st.index);
  const host::Vec3 home = v.Pos("b1");
  EXPECT_EQ(st.counter(), 0);

  ASSERT_TRUE(v.Until([&] { return v.Pos("b1").x != home.x; }, 2));
  // The frame in which it first moved is the one that crossed the second.
  EXPECT_NEAR(v.h.time() - v.start, 1.0, kDt * 1.01);
  EXPECT_EQ(st.counter(), 1);
  EXPECT_EQ(v.Pos("b2").x, home.x) << "only one piece at a time";
  EXPECT_EQ(v.Alpha("Arrow1"), 0);
  EXPECT_EQ(host::GetComponent("b1", st.drag), nullptr) << "no drag while it flies";

  // A press in flight does nothing: no ghost, no hold.
  v.Frame(45);
  v.Press("b1");
  EXPECT_EQ(v.Alpha("b1a"), 0);
  v.Release();

  ASSERT_TRUE(v.Until([&] { return host::GetComponent("b1", st.drag) != nullptr; }, 1.5));
  EXPECT_NEAR(v.h.time() - v.start, 2.0, kDt * 1.01);
  EXPECT_NEAR(v.Pos("b1").x, st.pickX, 1e-4);
  EXPECT_NEAR(v.Pos("b1").y, st.pickY, 1e-4);
  EXPECT_EQ(v.Pos("b1").z, home.z);
  EXPECT_EQ(v.Alpha("Arrow1"), 1);
  EXPECT_TRUE(v.diags.empty()) << v.diags.front();
}

TEST_P(FittingRooms, EachLaterPieceLeavesInTheFrameOfThePreviousPlacement) {
  const Stage& st = GetParam();
  Visit v(st.index);
  const host::Vec3 home = v.Pos("b2");
  for (int i = 1; i < st.pieces; ++i) {
    SCOPED_TRACE(Piece(i));
    ASSERT_TRUE(v.Until([&] { return host::GetComponent(Piece(i), st.drag) != nullptr; }, 2.5));
    EXPECT_EQ(v.Pos(Piece(i + 1)).x, home.x) << "still waiting before the placement";
    ASSERT_TRUE(v.PlaceOne(i));
    // In that same frame: the next piece is under way, the hint gone.
    EXPECT_EQ(st.counter(), i + 1);
    EXPECT_NE(v.Pos(Piece(i + 1)).x, home.x);
    EXPECT_EQ(v.Alpha("Arrow1"), 0);
    EXPECT_EQ(v.Alpha("Arrow"), 0);
    v.Release();
    EXPECT_EQ(host::TryFind(Piece(i)), nullptr) << "the placed piece is gone";
    // The next one arrives one second after the placement.
    ASSERT_TRUE(v.Until([&] { return v.Alpha("Arrow1") == 1; }, 1.5));
    EXPECT_NEAR(v.h.time() - v.placedAt, 1.0, kDt * 1.01);
  }
  EXPECT_TRUE(v.diags.empty()) << v.diags.front();
}

TEST_P(FittingRooms, APieceLetGoOffItsSlotGoesBackToThePickUpSpot) {
  const Stage& st = GetParam();
  Visit v(st.index);
  ASSERT_TRUE(v.Until([&] { return host::GetComponent("b1", st.drag) != nullptr; }, 2.5));
  const int order = host::GetSortingOrder("b1");

  // Grabbed off-centre and let go just below the slot, out of its reach (the
  // slots lie above the spot, so the way there never comes within reach):
  // back to the pick-up spot, not under the finger nor where it waited before.
  v.PressAt(v.Pos("b1") + host::Vec3{0.3f, 0.2f, 0});
  const host::Vec3 slot = v.Pos("b1a");
  const host::Vec3 near = {slot.x, slot.y - 0.45f, 0};
  const host::Vec3 d = near - v.Pos("b1");
  v.MoveBy(d.x, d.y, 20);
  EXPECT_NEAR(v.Pos("b1").y, near.y, 1e-3);
  EXPECT_EQ(v.Alpha("b1a"), 0.3f) << "the ghost shows while held";
  EXPECT_EQ(host::GetSortingOrder("b1"), 200);
  v.Release();
  EXPECT_EQ(v.Pos("b1").x, st.pickX);
  EXPECT_EQ(v.Pos("b1").y, st.pickY);
  EXPECT_EQ(host::GetSortingOrder("b1"), order);
  EXPECT_EQ(v.Alpha("b1a"), 0);
  EXPECT_EQ(v.Alpha("Arrow1"), 1);
  EXPECT_EQ(st.counter(), 1) << "the cycle waits for the next try";

  // And it can be tried again.
  ASSERT_TRUE(v.PlaceOne(1));
  EXPECT_EQ(st.counter(), 2);
  EXPECT_TRUE(v.diags.empty()) << v.diags.front();
}

TEST_P(FittingRooms, EndsAfterTheLastPieceWithCounterZeroWhenStep20Runs) {
  const Stage& st = GetParam();
  Visit v(st.index);
  for (int i = 1; i <= st.pieces; ++i) {
    ASSERT_TRUE(v.Until([&] { return host::GetComponent(Piece(i), st.drag) != nullptr; }, 2.5)) << Piece(i);
    ASSERT_TRUE(v.PlaceOne(i)) << Piece(i);
    v.Release();
  }
  EXPECT_EQ(st.counter(), 0) << "back to 0 in the frame of the last placement";
  EXPECT_EQ(host::TryFind(Piece(st.pieces + 1)), nullptr) << "there is no further piece";
  for (int i = 1; i <= st.pieces; ++i) EXPECT_EQ(v.Alpha(Piece(i) + "a"), 1) << Piece(i);

  int counterAtLog = -1;
  ASSERT_TRUE(v.Until(
      [&] {
        if (v.h.logLines().empty()) return false;
        counterAtLog = st.counter();
        return true;
      },
      1.5));
  EXPECT_EQ(v.h.logLines(), std::vector<std::string>{st.log});
  EXPECT_NEAR(v.h.time() - v.placedAt, 1.0, kDt * 1.01);
  EXPECT_EQ(counterAtLog, 0);

  // The skeleton's ending: next comes in a second later and loads the following index.
  ASSERT_TRUE(v.Until([&] { return v.h.InView(v.Pos("next")); }, 2));
  v.Frame(70);
  host::Vec3 s = v.h.WorldToScreen(v.Pos("next"));
  v.h.pointer().Press({s.x, s.y});
  v.Frame();
  v.h.pointer().Release();
  v.Frame();
  EXPECT_EQ(v.h.sceneIndex(), st.index + 1);
  EXPECT_TRUE(v.diags.empty()) << v.diags.front();
}

INSTANTIATE_TEST_SUITE_P(Stages, FittingRooms, ::testing::ValuesIn(kStages),
                         [](const auto& info) { return std::string(info.param.script); });

}  // namespace
