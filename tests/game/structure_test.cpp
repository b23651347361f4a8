// The structure stages on their real scene files: the cement mixing stage
// (build index 4), the wall building stage (5) and the pillar stage (6),
// played through the pointer.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/stages/structure/s3_Drag1.h"
#include "game/stages/structure/s4_Drag1.h"
#include "game/stages/structure/s4_Drag2.h"
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;

// Looks the instance up on every call, so a test reads the counters as they are now. The instance
// must already exist, because the pointer is dereferenced unchecked.
GameManager& State() { return *GameManager::Instance(); }

// A stage visit with the pointer driven in world coordinates.
class Stage : public Game {
 public:
  // The scene is loaded and has run one frame before a test gets hold of it. The frame length can
  // be set for tests that count steps.
  explicit Stage(int index, float dt = 1.0f / 60) : Game(frame_test::RealScenes(), dt) {
    h().LoadNow(index);
    Frames(1);
  }

  // The pointer works in screen coordinates, so the point is converted with the view as it is at
  // this moment. The frame that follows lets the game handle the press before the caller checks
  // anything; MoveTo and Release run one for the same reason.
  void Press(host::Vec3 world) {
    host::Vec3 s = h().WorldToScreen(world);
    h().pointer().Press({s.x, s.y});
    Frames(1);
  }
  void PressOn(const std::string& name) { Press(Pos(name)); }
  void MoveTo(host::Vec3 world) {
    host::Vec3 s = h().WorldToScreen(world);
    h().pointer().MoveTo({s.x, s.y});
    Frames(1);
  }
  void Release() {
    h().pointer().Release();
    Frames(1);
  }
  // Moves the pointer from where it is towards `to` over `steps` frames, and
  // stops early once `done` holds; true if it did.
  template <class F>
  bool Sweep(host::Vec3 from, host::Vec3 to, int steps, F done) {
    // Starts at 1 because the pointer is already at `from`, and ends with f at exactly 1, so the
    // last move lands on `to`. With 40 steps each move covers a fortieth of the way. `done` is
    // asked after the frame of each move, once the game has reacted to it.
    for (int k = 1; k <= steps; ++k) {
      float f = static_cast<float>(k) / steps;
      MoveTo({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 0});
      if (done()) return true;
    }
    return done();
  }

  float Alpha(const std::string& name) { return host::GetSpriteColor(name).a; }
  // Only full opacity counts: a slot drawn faintly at 0.45 is not shown, while a mortar layer
  // raised slightly past 1 is.
  bool Shown(const std::string& name) { return Alpha(name) >= 1; }
  // The collider is looked at only if the object is interactable, so the order of the two
  // conditions matters.
  bool Live(const std::string& name) { return Interactable(name) && Obj(name).collider->enabled; }
  std::string Parent(const std::string& name) {
    // An object without a parent gives an empty name, which matches none of the parents the tests
    // ask for.
    host::Object* p = h().world().Get(Obj(name).parent());
    return p ? p->name : "";
  }
  // Counts whole lines that match exactly, so the leading and trailing spaces in the expected
  // texts are part of them.
  long Logged(const std::string& line) {
    const auto& l = h().logLines();
    return std::count(l.begin(), l.end(), line);
  }
  double Now() { return h().time(); }
};

// Compares x and y only; a difference in z goes unnoticed.
void ExpectAt(host::Vec3 a, host::Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

// ------------------------------------------------------------------ stage 3

// Drives in, taps the right button, and waits for the cement to be draggable.
void ToIngredients(Stage& s) {
  // The helpers that use ASSERT return void, because a failing ASSERT leaves the function with a
  // plain return.
  ASSERT_TRUE(s.Until([&] { return s.Shown("Arrow11") && s.Live("right1"); }, 12));
  EXPECT_FALSE(s.Live("right2"));
  s.Tap("right1");
  ASSERT_TRUE(s.Until([&] { return s.Shown("Arrow1"); }, 8));
  ASSERT_NE(host::GetComponent<s3_Drag1>("cement"), nullptr);
}

// Takes the ingredient by its centre and sweeps it up to the hopper until it drops.
bool DropInto(Stage& s, const std::string& ingredient, const std::string& log) {
  s.PressOn(ingredient);
  // Counted after the press, so only a line logged during the sweep makes this true. The pointer
  // is still held on return, and the caller has to release it before taking the next ingredient.
  const long before = s.Logged(log);
  return s.Sweep(s.Pos(ingredient), {-5.6f, 1.0f, 0}, 40, [&] { return s.Logged(log) > before; });
}

TEST(CementMixing, DropAreaBordersAreOutside) {
  struct Case {
    float x, y;
    bool inside;
  };
  // The area runs from -7.45 to -2.25 in x and from -1.3 to 2.45 in y. The first row is exactly on
  // each border and must be outside, the second is 0.01 further in and must be inside, and the
  // third is well clear.
  const Case cases[] = {
      {-7.45f, 0, false}, {-2.25f, 0, false}, {-5, -1.3f, false}, {-5, 2.45f, false},
      {-7.44f, 0, true},  {-2.26f, 0, true},  {-5, -1.29f, true}, {-5, 2.44f, true},
      {-8, 1, false},     {-1, 1, false},     {-5, -2, false},    {-5, 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s3_Drag1::InDropArea({c.x, c.y, 0}), c.inside) << c.x << ", " << c.y;
}

TEST(CementMixing, DropHappensDuringTheDragWithoutRelease) {
  Stage s(4);
  ToIngredients(s);
  // Read before the press, since holding the bag changes it to 100 and the drop has to bring this
  // value back.
  const int order = host::GetSortingOrder("cement");
  s.PressOn("cement");
  EXPECT_EQ(host::GetSortingOrder("cement"), 100) << "drawn above everything while held";
  EXPECT_FALSE(s.Shown("Arrow1"));
  EXPECT_TRUE(s.Shown("Arrow")) << "the hint arrow points at the drop area";
  ASSERT_TRUE(s.Sweep(s.Pos("cement"), {-5.6f, 1.0f, 0}, 40, [&] { return s.Logged(" Cement debug") > 0; }));
  EXPECT_TRUE(s.h().pointer().held()) << "dropped before the finger is lifted";
  ExpectAt(host::GetLocalPosition("cement"), {-7.5f, 1.56f, 0});
  EXPECT_EQ(host::GetSortingOrder("cement"), order);
  EXPECT_FALSE(s.Shown("Arrow"));
  EXPECT_FALSE(s.Shown("Arrow1"));
  // The drag behaviour is gone after the drop, which is why the moves and the release below leave
  // the bag where it is.
  EXPECT_EQ(host::GetComponent<s3_Drag1>("cement"), nullptr);

  // Later moves and the release do nothing to it; the stage tips it in.
  const host::Vec3 dropped = s.Pos("cement");
  s.MoveTo({-9, -2, 0});
  s.Release();
  ExpectAt(s.Pos("cement"), dropped);
  s.Seconds(1.2);
  EXPECT_NEAR(host::GetRotation("cement").z, -40, 0.5f);
  EXPECT_EQ(s.Logged(" Cement debug"), 1);
  // The streamed front() is evaluated only when the check fails, so it is never called on an empty
  // list.
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

TEST(CementMixing, ReleasedOutsideJumpsBackAtOnceWithItsHint) {
  Stage s(4);
  ToIngredients(s);
  const host::Vec3 home = s.Pos("cement");
  const int order = host::GetSortingOrder("cement");
  // The second round starts from what the first release left behind, so it fails if position,
  // order, hints or the drag were not fully restored.
  for (int round = 0; round < 2; ++round) {
    s.PressOn("cement");
    // Up into the sky left of the drop area: outside, whatever y.
    s.Sweep(home, {-9.5f, 1.5f, 0}, 10, [] { return false; });
    // Makes sure the release really tests a miss: x is about -9.5 here, beyond the left border at
    // -7.45.
    ASSERT_TRUE(s3_Drag1::InDropArea(s.Pos("cement")) == false);
    s.Release();
    ExpectAt(s.Pos("cement"), home);  // in the frame of the release: no tween
    EXPECT_EQ(host::GetSortingOrder("cement"), order);
    EXPECT_TRUE(s.Shown("Arrow1"));
    EXPECT_FALSE(s.Shown("Arrow"));
    EXPECT_NE(host::GetComponent<s3_Drag1>("cement"), nullptr) << "it can be grabbed again";
  }
  EXPECT_EQ(s.Logged(" Cement debug"), 0);
  // After two misses without a drop line, a proper drop still works.
  ASSERT_TRUE(DropInto(s, "cement", " Cement debug"));
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

TEST(CementMixing, SandAndWaterShareTheirSnapPlaceAndTheTruckPoursThreeLayers) {
  Stage s(4);
  ToIngredients(s);
  struct Drop {
    const char* name;
    const char* hint;
    const char* log;
    host::Vec3 snap;
  };
  const Drop drops[] = {
      {"cement", "Arrow1", " Cement debug", {-7.5f, 1.56f, 0}},
      {"sand", "Arrow2", " sand debug", {-7.18f, 1.4426f, 0}},
      {"water", "Arrow3", " water debug", {-7.18f, 1.4426f, 0}},
  };
  std::vector<host::Vec3> at;
  for (const Drop& d : drops) {
    // Each ingredient's own arrow has to appear before it is taken, so the loop also fixes the
    // order: cement, sand, water.
    ASSERT_TRUE(s.Until([&] { return s.Shown(d.hint); }, 8)) << d.name;
    ASSERT_TRUE(DropInto(s, d.name, d.log)) << d.name;
    ExpectAt(host::GetLocalPosition(d.name), d.snap);
    // World positions are kept here, before the stage tips the ingredient in, so that the three
    // places can be compared after the loop.
    at.push_back(s.Pos(d.name));
    s.Release();
  }
  ExpectAt(at[1], at[2]);
  EXPECT_GT(std::fabs(at[0].y - at[1].y), 0.1f) << "the cement bag pours from its own place";

  // Three stops, one layer each; the truck leaves with the counter back at 0.
  const float stops[] = {5.85f, 8.7f, 11.4f};
  // PillarNumber serves as the layer counter in this stage: at the first stop it is 1, the truck
  // stands at 5.85 and Layer1 is the one that grows. The button goes dead with the tap, and 3.7
  // seconds later the layer has reached its full scale.
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(s.Until([&] { return s.Live("CementButton"); }, 15)) << "layer " << n;
    EXPECT_EQ(State().PillarNumber, n);
    EXPECT_NEAR(s.Pos("truck1").x, stops[n - 1], 1e-3);
    EXPECT_TRUE(s.Shown("Arrow12"));
    s.Tap("CementButton");
    EXPECT_FALSE(s.Live("CementButton"));
    s.Seconds(3.7);
    host::Vec3 scale = host::GetLocalScale("Layer" + std::to_string(n));
    EXPECT_NEAR(scale.x, 1, 1e-3);
    EXPECT_NEAR(scale.y, 1, 1e-3);
  }
  // A hundredth past the last stop is enough to tell that the truck has set off, so the counter is
  // read just as it starts to leave.
  ASSERT_TRUE(s.Until([&] { return s.Pos("truck1").x > stops[2] + 0.01f; }, 3));
  EXPECT_EQ(State().PillarNumber, 0) << "reset before the truck drives out";
  ASSERT_TRUE(s.Until([&] { return s.Logged(" Next Button Comes in the Scene 3 ... Cement  Mixture ") == 1; }, 3));
  EXPECT_FALSE(host::IsSoundPlaying("trucksound"));
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

// ------------------------------------------------------------------ stage 4

// Waits for the trowel's button, taps it, and waits for the trowel drag.
void LoadTrowel(Stage& s) {
  ASSERT_TRUE(s.Until([&] { return s.Live("kandi") && s.Shown("Arrow1"); }, 10));
  s.Tap("kandi");
  // The tap does not make the trowel draggable at once; the drag behaviour appears on it a little
  // later, and pressing earlier would pick up nothing.
  ASSERT_TRUE(s.Until([&] { return host::GetComponent<s4_Drag1>("moving") != nullptr; }, 1));
}

// Takes the trowel to the open course's resting place in one move.
void TrowelOnto(Stage& s, int course) {
  s.PressOn("moving");
  // Jumps straight to the layer's rest marker instead of sweeping, and leaves the pointer held, so
  // callers release it themselves.
  s.MoveTo(s.Pos("Layer" + std::to_string(course) + "_rest"));
}

TEST(WallBuilding, CountRisesWhenTheTrowelIsLoadedSoItsCourseWallComes) {
  Stage s(5);
  EXPECT_EQ(State().count, 0);
  ASSERT_TRUE(s.Until([&] { return s.Live("kandi"); }, 10));
  s.Tap("kandi");
  EXPECT_EQ(State().count, 0) << "not yet: the scoop comes first";
  ASSERT_TRUE(s.Until([&] { return host::GetComponent<s4_Drag1>("moving") != nullptr; }, 1));
  EXPECT_EQ(State().count, 1);
  EXPECT_TRUE(s.Obj("Layer1").collider->enabled);
  EXPECT_FALSE(s.Obj("Layer2").collider->enabled);

  // Noted before the first course is laid, to show afterwards that only wall1 slid in.
  const host::Vec3 wall2 = s.Pos("wall2");
  TrowelOnto(s, 1);
  ASSERT_TRUE(s.Until([&] { return s.Logged(" Kandi Back at its Position ") == 1; }, 4));
  s.Release();
  ASSERT_TRUE(s.Until([&] { return host::GetComponent<s4_Drag2>("wall1") != nullptr; }, 2.5));
  ExpectAt(s.Pos("wall1"), {-3.65f, -2.5f, 0});
  ExpectAt(s.Pos("wall2"), wall2);
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

TEST(WallBuilding, LayerFillsOn143StaysAndFinishesOnThe144th) {
  Stage s(5, 0.02f);  // one physics step a frame
  LoadTrowel(s);
  TrowelOnto(s, 1);
  ASSERT_TRUE(s.Until([&] { return s.Logged(" On Trigger Enter ") == 1; }, 0.1));
  EXPECT_EQ(host::GetComponent<s4_Drag1>("moving"), nullptr) << "the layer took the trowel over";
  EXPECT_FLOAT_EQ(s.Alpha("Layer1"), 0);

  float layer = 0, cem1 = 1;
  int steps = 0;
  // Both alphas are read before the frame runs, so when the log line ends the loop they still hold
  // the values from just before the finishing step. The limit of 200 stops the loop if the layer
  // never finishes.
  while (s.Logged(" Kandi Back at its Position ") == 0 && steps < 200) {
    layer = s.Alpha("Layer1");
    cem1 = s.Alpha("cem1");
    s.Frames(1);
    ++steps;
  }
  // Before the finishing step: 143 raises of 0.007, just past 1 and kept so.
  EXPECT_NEAR(layer, 143 * 0.007f, 1e-4);
  // 143 raises of 0.007 make 1.001, while 142 make only 0.994; the mortar on the trowel goes down
  // by the same steps to -0.001.
  EXPECT_GT(layer, 1.0f);
  EXPECT_LT(layer - 0.007f, 1.0f) << "142 raises do not fill it";
  EXPECT_NEAR(cem1, 1 - 143 * 0.007f, 1e-4);
  EXPECT_LT(cem1, 0.0f);
  // The 144th step finishes: no raise, both colliders off, the trowel's mortar hidden.
  EXPECT_FLOAT_EQ(s.Alpha("Layer1"), layer);
  EXPECT_FALSE(s.Obj("Layer1").collider->enabled);
  EXPECT_FALSE(s.Obj("moving").collider->enabled);
  EXPECT_FLOAT_EQ(s.Alpha("cem1"), 0);
  ExpectAt(host::GetLocalPosition("kandi"), {0, 0, 0});
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

TEST(WallBuilding, TrowelReleasedShortIsParkedBesideTheBucket) {
  Stage s(5);
  LoadTrowel(s);
  // The parking place is measured from the camera, so its position is taken first.
  const host::Vec3 cam = host::GetLocalPosition("LumoCamera");
  for (int round = 0; round < 2; ++round) {
    s.PressOn("moving");
    EXPECT_FALSE(s.Shown("Arrow1"));
    EXPECT_TRUE(s.Shown("Arrow"));
    const host::Vec3 layer = s.Pos("Layer1");
    ExpectAt(s.Pos("Arrow"), {layer.x, layer.y + 0.5f, 0}, 0.25f);  // bobbing over the open course
    // Stops short of the layer; the count of trigger lines after the loop confirms that it was
    // never touched.
    s.Sweep(s.Pos("moving"), {-1.5f, -3.0f, 0}, 8, [] { return false; });
    s.Release();
    ExpectAt(s.Pos("moving"), {cam.x + 3.58f, cam.y - 1, 0});
    EXPECT_TRUE(s.Shown("Arrow1"));
    EXPECT_FALSE(s.Shown("Arrow"));
    EXPECT_NE(host::GetComponent<s4_Drag1>("moving"), nullptr);
  }
  EXPECT_EQ(s.Logged(" On Trigger Enter "), 0);
  TrowelOnto(s, 1);
  EXPECT_TRUE(s.Until([&] { return s.Logged(" Kandi Back at its Position ") == 1; }, 4));
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

TEST(WallBuilding, PlacingTheWallPieceHidesItsMortarLayer) {
  Stage s(5);
  LoadTrowel(s);
  TrowelOnto(s, 1);
  ASSERT_TRUE(s.Until([&] { return s.Logged(" Kandi Back at its Position ") == 1; }, 4));
  s.Release();
  // The overfilled layer keeps its alpha above 1 until the wall piece is placed, which sets it to
  // 0 below.
  EXPECT_GT(s.Alpha("Layer1"), 1.0f);
  ASSERT_TRUE(s.Until([&] { return host::GetComponent<s4_Drag2>("wall1") != nullptr; }, 2.5));
  // Gives the new drag behaviour a frame before the piece is pressed.
  s.Frames(1);
  s.PressOn("wall1");
  // Ends as soon as wall1a shows, which is the sign that the piece has been accepted at its
  // target.
  s.Sweep(s.Pos("wall1"), s.Pos("wall1a"), 20, [&] { return s.Shown("wall1a"); });
  s.Release();
  EXPECT_TRUE(s.Shown("wall1a"));
  EXPECT_FLOAT_EQ(s.Alpha("Layer1"), 0);
  EXPECT_TRUE(host::IsSoundPlaying("bestsound"));
  // The next course opens at once: same view, trowel button live again.
  EXPECT_TRUE(s.Live("kandi"));
  EXPECT_TRUE(s.Shown("Arrow1"));
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

// Written out again from the course table, so a slip in either shows.
struct Course {
  const char* stroke;  // the trowel's animator state on the course's layer
  float camX, camY;    // where the view is while the course is laid
  host::Vec3 waits;    // where the wall piece slides in to
};
// Course n is entry n - 1. The view changes with courses 4, 7 and 11, which with the opening view
// makes the four places the camera stands at.
const Course kCourses[] = {
    {"backs", -2.3f, -3.2f, {-3.65f, -2.5f, 0}},       {"KandiSide1", -2.3f, -3.2f, {-3.65f, -2.5f, 0}},
    {"KandiSide3", -2.3f, -3.2f, {-3.65f, -2.5f, 0}},  {"backs", 4, -3.2f, {2.35f, -2.5f, 0}},
    {"KandiSide2", 4, -3.2f, {2.35f, -2.5f, 0}},       {"KandiSide4", 4, -3.2f, {2.35f, -2.5f, 0}},
    {"KandiFront", 0, -3.2f, {-2.35f, -2.45f, 0}},     {"KandiFront", 0, -3.2f, {-2.35f, -2.45f, 0}},
    {"KandiPillar1", 0, -3.2f, {-1.25f, -2.15f, 0}},   {"KandiPillar1", 0, -3.2f, {-1.25f, -2.15f, 0}},
    {"KandiUpper1", 0, -1.2f, {-2.35f, -0.55f, 0}},    {"KandiUpper2", 0, -1.2f, {-2.35f, -0.55f, 0}},
    {"KandiUpper2", 0, -1.2f, {-2.35f, -0.55f, 0}},    {"KandiUpper2", 0, -1.2f, {-2.35f, -0.55f, 0}},
};

TEST(WallBuilding, FourteenCoursesWithTheirStrokesAndFourPans) {
  Stage s(5);
  for (int n = 1; n <= 14; ++n) {
    const Course& c = kCourses[n - 1];
    const std::string wall = "wall" + std::to_string(n);
    ASSERT_TRUE(s.Until([&] { return s.Live("kandi"); }, 6)) << "course " << n;
    // The view is the course's, and the bucket and trowel stand where they do on every view.
    ExpectAt(host::GetLocalPosition("LumoCamera"), {c.camX, c.camY, 0});
    // Both tools keep a fixed offset from the camera. In course 1, with the view at (-2.3, -3.2),
    // the bucket stands at (0.7, -3.6) and the trowel at (1.9, -2.2).
    ExpectAt(s.Pos("balti"), {c.camX + 3, c.camY - 0.4f, 0});
    ExpectAt(s.Pos("moving"), {c.camX + 4.2f, c.camY + 1, 0});
    s.Tap("kandi");
    ASSERT_TRUE(s.Until([&] { return host::GetComponent<s4_Drag1>("moving") != nullptr; }, 1));
    // The log keeps the lines of earlier courses, so the new contact is recognised by the count
    // going up.
    const long entered = s.Logged(" On Trigger Enter ");
    TrowelOnto(s, n);
    ASSERT_TRUE(s.Until([&] { return s.Logged(" On Trigger Enter ") > entered; }, 0.2)) << "course " << n;
    EXPECT_EQ(s.Obj("kandi").animator->current, c.stroke) << "course " << n;
    // One such line is logged per course, so after course n the total has to be exactly n.
    ASSERT_TRUE(s.Until([&] { return s.Logged(" Kandi Back at its Position ") == n; }, 4)) << "course " << n;
    s.Release();
    ASSERT_TRUE(s.Until([&] { return host::GetComponent<s4_Drag2>(wall) != nullptr; }, 2.5)) << wall;
    ExpectAt(s.Pos(wall), c.waits);
    s.Frames(1);
    s.PressOn(wall);
    s.Sweep(s.Pos(wall), s.Pos(wall + "a"), 20, [&] { return s.Shown(wall + "a"); });
    s.Release();
    ASSERT_TRUE(s.Shown(wall + "a")) << wall;
  }
  ASSERT_TRUE(s.Until([&] { return s.Logged(" Next Button Comes in the Scene 4 ... Construction scene ") == 1; }, 3));
  EXPECT_FALSE(s.h().InView(s.Pos("balti")));
  EXPECT_FALSE(s.h().InView(s.Pos("moving")));
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

// ------------------------------------------------------------------ stage 5

host::Vec3 Carrier(Stage& s) { return s.Pos("Moving"); }

TEST(Pillars, FlightStartsFromTheCarrierHalfASecondAfterTheTap) {
  Stage s(6);
  ASSERT_TRUE(s.Until([&] { return s.Live("one1"); }, 3));
  EXPECT_EQ(State().PillarCount, 1);
  // The slot is a faint picture of the pillar to come, while one1a, the pillar on the carrier, is
  // fully opaque.
  EXPECT_NEAR(s.Alpha("one1"), 0.45f, 1e-4);
  EXPECT_TRUE(s.Shown("one1a"));
  ExpectAt(host::GetLocalPosition("Arrow1"), host::GetLocalPosition("one1"));

  const host::Vec3 carrierAtTap = Carrier(s);
  const double tapped = s.Now();
  s.Tap("one1");
  EXPECT_FALSE(s.Live("one1"));
  EXPECT_FALSE(s.Shown("Arrow1"));
  // Still riding on the swinging carrier for half a second.
  host::Vec3 last{};
  ASSERT_TRUE(s.Until(
      [&] {
        // The change of parent to scene5 marks the start of the flight. Until then each check
        // stores how far the pillar hangs from the carrier, so `last` ends up as the offset from
        // the last check before it was let go.
        if (s.Parent("one1a") == "scene5") return true;
        last = s.Pos("one1a") - Carrier(s);
        return false;
      },
      1));
  EXPECT_NEAR(s.Now() - tapped, 0.5, 0.02 + s.dt());
  const host::Vec3 carrierAtFlight = Carrier(s);
  EXPECT_GT(std::fabs(carrierAtFlight.x - carrierAtTap.x), 0.2f) << "the carrier went on swinging";
  // Let go where it hung: one frame of flight from there at most.
  const host::Vec3 start = carrierAtFlight + last;
  EXPECT_LT(std::hypot(s.Pos("one1a").x - start.x, s.Pos("one1a").y - start.y), 0.15f);

  const host::Vec3 slot = host::GetLocalPosition("one1");
  // The two waits bracket the landing: still flying 1.2 seconds after letting go, down by 1.3.
  s.Seconds(1.2);
  EXPECT_TRUE(s.Shown("one1a")) << "still in the air";
  s.Seconds(0.1);
  EXPECT_FALSE(s.Shown("one1a"));
  EXPECT_TRUE(s.Shown("one1"));
  ExpectAt(s.Pos("one1a"), slot);
  EXPECT_TRUE(host::IsSoundPlaying("tasksound"));
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

TEST(Pillars, SecondTapDuringTheFlightDoesNothing) {
  Stage s(6);
  ASSERT_TRUE(s.Until([&] { return s.Live("one1"); }, 3));
  const double tapped = s.Now();
  s.Tap("one1");
  // Two more taps while the pillar is in the air (it lands 1.75 s after the first).
  for (double at : {0.8, 1.6}) {
    // Waits until a fixed time after the first tap, taking off what the taps themselves have used,
    // so the delays do not add up.
    s.Seconds(tapped + at - s.Now());
    ASSERT_EQ(s.Parent("one1a"), "scene5");
    ASSERT_TRUE(s.Shown("one1a"));
    s.Tap("one1");
    EXPECT_FALSE(s.Live("one1"));
  }
  ASSERT_TRUE(s.Until([&] { return s.Live("one2"); }, 5));
  EXPECT_EQ(State().PillarCount, 2);
  // Leaves time for a pass started by the extra taps to show up as a count of 3.
  s.Seconds(2);
  EXPECT_EQ(State().PillarCount, 2) << "one pass per pillar";
  EXPECT_TRUE(s.Shown("one2a")) << "the next pillar waits on the carrier";
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

TEST(Pillars, PillarCountIsBackToZeroAfterTheTwentieth) {
  Stage s(6);
  for (int n = 1; n <= 20; ++n) {
    const std::string slot = "one" + std::to_string(n);
    ASSERT_TRUE(s.Until([&] { return s.Live(slot); }, 5)) << slot;
    // The count already names the pillar that is waiting, so it equals n before the tap and not
    // after it.
    EXPECT_EQ(State().PillarCount, n);
    s.Tap(slot);
  }
  // The last tap only starts a flight, so the landing is awaited: the slot turns solid and the
  // flying pillar disappears.
  ASSERT_TRUE(s.Until([&] { return s.Shown("one20") && !s.Shown("one20a"); }, 2));
  EXPECT_EQ(State().PillarCount, 0);
  for (int n = 1; n <= 20; ++n) {
    EXPECT_TRUE(s.Shown("one" + std::to_string(n))) << n;
    EXPECT_FALSE(s.Shown("one" + std::to_string(n) + "a")) << n;
  }
  EXPECT_TRUE(s.Until([&] { return s.Logged(" Next Button Comes in the scene 5 .... Mini Game ... Pillar wali ") == 1; },
                      1.1));
  EXPECT_TRUE(s.diags.empty()) << s.diags.front();
}

}  // namespace
