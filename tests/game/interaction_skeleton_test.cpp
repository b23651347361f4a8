/*
 * Tests the pieces that drags are built from: the list of callbacks behind each drag event, a
 * plain drag of one box, the drop test and order change of an ingredient, and the bobbing hint
 * arrow. The event tests raise by hand and read a string or counter. The box tests feed the
 * pointer through a Stage and then run frames, so their expected counts follow from the number of
 * frames: the first handles the down, and later frames with the pointer held are drag steps. The
 * ingredient and arrow tests call the code directly, with no pointer. g_free and Listener::calls
 * outlive a test, so each test that uses them resets them first.
 */
#include <string>

#include "game/effects/DownArrowEffect.h"
#include "game/interaction/Drag.h"
#include "game/interaction/DragMixIngredients.h"
#include "game/interaction/event.h"
#include "tests/game/interaction_fixture.h"

using fixture::ExpectVec;
using fixture::Stage;
using host::Vec3;

namespace {

// Appends a letter per call, so the string shows both who was called and in what order. Two
// recorders may share one string: they then hold equal contents and differ only as objects, which
// shows that subscriptions compare the object itself.
struct Recorder {
  std::string* out;
  void A() { *out += 'A'; }
  void B() { *out += 'B'; }
};
std::string g_free;
void FreeC() { g_free += 'C'; }

TEST(DragEvent, RaisesInOrderAndUnsubscribeTakesTheLastEqualOne) {
  std::string got;
  Recorder r{&got}, other{&got};
  game::Event e;
  e.Raise();  // empty: nothing
  e.Subscribe({r, &Recorder::A});
  e.Subscribe({r, &Recorder::B});
  e.Subscribe({r, &Recorder::A});
  e.Raise();
  EXPECT_EQ(got, "ABA");

  // The last A goes, so B is now the last one called.
  e.Unsubscribe({r, &Recorder::A});
  // Recorder only appends, so without clearing, the next check would see "ABAAB". Taking the first
  // A instead of the last would give "BA" here.
  got.clear();
  e.Raise();
  EXPECT_EQ(got, "AB");

  // Same method on another object, or a method never subscribed: not equal.
  e.Unsubscribe({other, &Recorder::A});
  e.Unsubscribe({other, &Recorder::B});
  got.clear();
  e.Raise();
  EXPECT_EQ(got, "AB");

  e.Unsubscribe({r, &Recorder::A});
  e.Unsubscribe({r, &Recorder::A});  // none left: nothing happens
  got.clear();
  e.Raise();
  EXPECT_EQ(got, "B");
}

TEST(DragEvent, FreeFunctionsAndLambdasCompareAsDelegates) {
  game::Event e;
  g_free.clear();
  e.Subscribe(&FreeC);
  e.Subscribe(&FreeC);
  e.Unsubscribe(&FreeC);
  int n = 0;
  game::Callback count = game::Callback::Of([&n] { ++n; });
  e.Subscribe(count);
  // Both lambdas have the same body, but each call of Of makes its own identity. To unsubscribe
  // later, a caller has to keep the Callback it subscribed, or a copy.
  e.Unsubscribe(game::Callback::Of([&n] { ++n; }));  // a different lambda: stays
  e.Raise();
  EXPECT_EQ(g_free, "C");
  EXPECT_EQ(n, 1);
  e.Unsubscribe(count);  // a copy of the one subscribed: goes
  e.Raise();
  EXPECT_EQ(n, 1);
  // What remains is the second FreeC, as the earlier Unsubscribe took just one of the two equal
  // entries.
  EXPECT_EQ(e.size(), 1u);
}

TEST(DragEvent, ACallbackMayUnsubscribeItselfWhileRaised) {
  game::Event e;
  int first = 0, second = 0;
  // Declared with an empty body first so that the real lambda can capture it by reference. By the
  // time the event is raised, self holds the subscribed callback, and Unsubscribe finds it.
  game::Callback self = game::Callback::Of([] {});
  self = game::Callback::Of([&] {
    ++first;
    e.Unsubscribe(self);
  });
  e.Subscribe(self);
  e.Subscribe(game::Callback::Of([&] { ++second; }));
  e.Raise();
  e.Raise();
  EXPECT_EQ(first, 1);
  // Called in both raises. If removing the first entry shifted the list under the running loop,
  // this one would be skipped in the first raise and the count would be 1.
  EXPECT_EQ(second, 2);
}

// A behaviour that listens to a drag's event; its calls are counted outside
// it, so a call on a freed listener would still show.
struct Listener : host::Behaviour {
  static inline int calls = 0;
  void Heard() { ++calls; }
};
host::Register<Listener> regListener("test_Listener");

TEST(DragEvent, ADestroyedBehaviourSubscriberFallsSilent) {
  Stage s(fixture::DragScene(R"([{"name": "ear"}, {"name": "other"}])"));
  Listener::calls = 0;
  game::Event e;
  Listener& ear = host::AttachComponent<Listener>("ear");
  e.Subscribe({ear, &Listener::Heard});
  e.Raise();
  EXPECT_EQ(Listener::calls, 1);

  host::DestroyObject("ear");
  e.Raise();  // destruction waits for the end of the frame: still heard
  EXPECT_EQ(Listener::calls, 2);
  s.Frame();
  // A new behaviour may take the freed slot; the old subscription is not it.
  host::AttachComponent<Listener>("other");
  // The listener on "other" is alive and would raise the count to 3 if the old subscription
  // reached it.
  e.Raise();
  EXPECT_EQ(Listener::calls, 2);
  // The silent entry stays in the list, so size() counts subscriptions, not living listeners.
  EXPECT_EQ(e.size(), 1u);
}

// A scene with one draggable box carrying Drag, and counters on its events.
class DragSkeleton : public ::testing::Test {
 protected:
  // Call this before anything else in a test. The counters are subscribed before the closing
  // frame, which lets the scene run once, so the next frame a test runs is the one that handles
  // its press.
  void Build(Vec3 at) {
    stage = std::make_unique<Stage>(fixture::DragScene(R"([
      {"name": "box", "position": [)" + std::to_string(at.x) +
                                                       "," + std::to_string(at.y) + "," + std::to_string(at.z) + R"(],
       "sprite": {"order": 10}, "collider": {"size": [1, 1, 1]}, "behaviours": ["Drag"]}
    ])"));
    drag = host::GetComponent<Drag>("box");
    ASSERT_NE(drag, nullptr);
    drag->ActionDownEvent.Subscribe(game::Callback::Of([this] { ++downs; }));
    drag->ActionMoveEvent.Subscribe(game::Callback::Of([this] { ++moves; }));
    drag->ActionUpEvent.Subscribe(game::Callback::Of([this] { ++ups; }));
    stage->Frame();
  }
  Vec3 Box() { return host::GetPosition("box"); }

  std::unique_ptr<Stage> stage;
  // Not owned; it points into the scene held by stage and is valid only as long as the box keeps
  // its Drag.
  Drag* drag = nullptr;
  int downs = 0, moves = 0, ups = 0;
};

TEST_F(DragSkeleton, GrabbedOffCentreKeepsItsOffsetWhileFollowing) {
  Build({-2, -1, 0});
  stage->Press({-1.7f, -1.2f, 0});  // 0.3 right of and 0.2 below the centre
  stage->Frame();
  ExpectVec(Box(), {-2, -1, 0});
  // The grab left the box 0.3 left of and 0.2 above the pointer, so (1.3, 0.8) puts it at (1, 1),
  // and (3.3, -1.2) below puts it at (3, -1). Without the offset the box would jump to the
  // pointer.
  stage->MoveTo({1.3f, 0.8f, 0});
  stage->Frame();
  ExpectVec(Box(), {1, 1, 0}, 1e-3f);
  stage->MoveTo({3.3f, -1.2f, 0});
  stage->Frame();
  ExpectVec(Box(), {3, -1, 0}, 1e-3f);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(moves, 2);
  // Let go: it stays where it is.
  stage->Release();
  stage->Frame();
  ExpectVec(Box(), {3, -1, 0}, 1e-3f);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(stage->platform.cursorShown, 1);
}

TEST_F(DragSkeleton, FirstDragStepPutsTheObjectOnZZero) {
  Build({1.5f, 1.25f, 2});
  stage->Press({1.5f, 1.25f, 0});
  stage->Frame();
  EXPECT_EQ(Box().z, 2);  // pointer down does not move it
  // The pointer has not moved, yet holding it is enough for a drag step, and that step writes z.
  stage->Frame();
  EXPECT_EQ(Box().z, 0);
  EXPECT_FLOAT_EQ(Box().x, 1.5f);
  EXPECT_FLOAT_EQ(Box().y, 1.25f);
}

TEST_F(DragSkeleton, AStillPressDragsInEveryFrameAfterTheDown) {
  Build({1.5f, 1.25f, 0});
  stage->Press({1.5f, 1.25f, 0});
  // One frame for the down and four drag steps. The frame that handles the release adds no fifth
  // move.
  stage->Frame(5);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(moves, 4);
  EXPECT_EQ(ups, 0);
  EXPECT_FLOAT_EQ(Box().x, 1.5f);
  EXPECT_FLOAT_EQ(Box().y, 1.25f);
  stage->Release();
  stage->Frame(3);
  EXPECT_EQ(moves, 4);
  EXPECT_EQ(ups, 1);
}

TEST_F(DragSkeleton, APressReleasedInTheSameFrameRaisesOnlyDownAndUp) {
  Build({0, 0, 0});
  stage->Press({0.1f, 0.1f, 0});
  stage->Release();
  // The extra frames would reveal a drag step arriving late, after the up.
  stage->Frame(3);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(ups, 1);
}

TEST_F(DragSkeleton, UnsubscribedHandlersAreNotCalled) {
  Build({0, 0, 0});
  int extra = 0;
  game::Callback cb = game::Callback::Of([&] { ++extra; });
  drag->ActionMoveEvent.Subscribe(cb);
  stage->Press({0, 0, 0});
  stage->Frame(3);  // down, then two drag steps
  // The handler heard the two drag steps so far. The two steps after this reach only the fixture's
  // own counter, which goes from 2 to 4.
  drag->ActionMoveEvent.Unsubscribe(cb);
  stage->Frame(2);
  EXPECT_EQ(extra, 2);
  EXPECT_EQ(moves, 4);
}

// DragMixIngredients --------------------------------------------------------------

std::unique_ptr<Stage> MixScene(float x, float y) {
  auto s = std::make_unique<Stage>(fixture::DragScene(R"([
    {"name": "sack", "position": [)" + std::to_string(x) +
                                                      "," + std::to_string(y) + R"(],
     "sprite": {"order": 10}, "collider": {"size": [1, 1, 1]}, "behaviours": ["DragMixIngredients"]}
  ])"));
  // DragScene starts the arrow at alpha 0, so it is shown here first; otherwise the tests could
  // not tell that a hit hides it.
  host::SetSpriteColor("Arrow", 1, 1, 1, 1);
  s->Frame();
  return s;
}

TEST(DragMixIngredients, DropTestIsStrictOnEveryBorder) {
  struct Case {
    float x, y;
    bool inside;
  };
  // The first four rows each put one coordinate on a border of the area, x 1.16 to 2.31 and y 0.67
  // to 2.55, and count as outside. The points (1.17, 0.68) and (2.3, 2.54) lie 0.01 within two
  // opposite corners and count as inside.
  const Case cases[] = {
      {1.16f, 1.5f, false}, {2.31f, 1.5f, false}, {1.5f, 0.67f, false}, {1.5f, 2.55f, false}, {1.0f, 1.5f, false},
      {1.5f, 3.0f, false},  {1.17f, 0.68f, true}, {2.3f, 2.54f, true},  {1.7f, 1.6f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
    auto s = MixScene(c.x, c.y);
    auto* mix = host::GetComponent<DragMixIngredients>("sack");
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->doBasicCollison(), c.inside);
    EXPECT_EQ(s->Alpha("Arrow"), c.inside ? 0 : 1);
    EXPECT_EQ(host::Find("sack").collider->enabled, !c.inside);
    // After a hit the component is already disabled but can still be read, because its removal
    // waits for the frame below. After that frame mix must not be used.
    EXPECT_EQ(mix->enabled(), !c.inside);
    EXPECT_EQ(host::GetSortingOrder("sack"), c.inside ? -40 : 10);
    s->Frame();
    EXPECT_EQ(host::GetComponent<DragMixIngredients>("sack") == nullptr, c.inside);
    EXPECT_TRUE(s->diags.empty());
  }
}

TEST(DragMixIngredients, ChangeOrderSkipsInactiveObjectsAndThoseWithoutASprite) {
  Stage s(fixture::DragScene(R"([
    {"name": "yard", "position": [3, 1], "children": [
      {"name": "sack", "position": [-1, 0.5], "sprite": {"order": 10}, "collider": {"size": [1, 1, 1]},
       "behaviours": ["DragMixIngredients"], "children": [
        {"name": "shown", "sprite": {"order": 5}},
        {"name": "tiled", "sprite": {"order": 5, "tiled": true}},
        {"name": "off", "active": false, "sprite": {"order": 5}, "children": [
          {"name": "underOff", "sprite": {"order": 5}}]},
        {"name": "bare", "children": [{"name": "underBare", "sprite": {"order": 5}}]},
        {"name": "label", "text": {"text": "sand", "order": 5}}]}]}
  ])"));
  s.Frame();
  auto* mix = host::GetComponent<DragMixIngredients>("sack");
  ASSERT_NE(mix, nullptr);
  // In the world the sack is at (2, 1.5), since its parent stands at (3, 1).
  ExpectVec(mix->pos, {-1, 0.5f, 0});  // local, not world
  // The amount is added to each order, 10 + 7 = 17 and 5 + 7 = 12, not set. The walk passes
  // through "bare", which has no sprite, to reach its child, but stops at "off", so "underOff"
  // keeps 5 although it is not switched off itself. Text keeps its order too.
  mix->changeOrder(7);
  struct Want {
    const char* name;
    int order;
  };
  for (Want w :
       {Want{"sack", 17}, {"shown", 12}, {"tiled", 12}, {"off", 5}, {"underOff", 5}, {"underBare", 12}, {"label", 5}})
    EXPECT_EQ(host::GetSortingOrder(w.name), w.order) << w.name;
}

// downArrow -------------------------------------------------------------------------

TEST(DownArrow, TwoCallsLeaveOneEffectBobbingFromTheSecondPlace) {
  // At 0.125 seconds a frame, half a second is exactly four frames, so the lowest and highest
  // points of the bob fall on whole frames.
  Stage s(fixture::DragScene("[]"), 0.125f);
  host::AttachComponent("Arrow", "LeftArrowEffect");
  host::SetPosition("Arrow", {0, 0, 0.5f});
  s.Frame(2);  // the left bob is running

  game::downArrow(1, 1);
  // Lets the first bob move the arrow, so that a leftover tween or a start from the wrong place
  // would show in the heights below.
  s.Frame(3);
  game::downArrow(-2, 3);
  ExpectVec(host::GetPosition("Arrow"), {-2, 3, 0}, 0);
  EXPECT_EQ(s.Alpha("Arrow"), 1);
  s.Frame();
  EXPECT_EQ(s.CountOf("Arrow", "DownArrowEffect"), 1);
  EXPECT_EQ(s.CountOf("Arrow", "LeftArrowEffect"), 0);

  // Down 0.2 and back every half second, from (-2, 3); the old tweens are gone.
  const float kHalf = 0.70710678f;  // easeOutSine at half way
  struct At {
    int frames;  // since the second call
    float y;
  };
  // One frame has already run since the second call, so the loop runs only the difference: 1, 2,
  // 2, 2 and 4 frames.
  int done = 1;
  // Frames 2 and 6 expect the same height, about 2.859, because the way up retraces the way down.
  // Easing afresh from the bottom would give about 2.941 at frame 6. Frame 12 is the low point of
  // the second round.
  for (At a : {At{2, 3 - 0.2f * kHalf}, {4, 2.8f}, {6, 3 - 0.2f * kHalf}, {8, 3}, {12, 2.8f}}) {
    s.Frame(a.frames - done);
    done = a.frames;
    SCOPED_TRACE(a.frames);
    ExpectVec(host::GetPosition("Arrow"), {-2, a.y, 0});
  }
  EXPECT_TRUE(s.diags.empty());
}

}  // namespace
