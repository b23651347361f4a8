// Pointer routing: which object a press goes to, drags every frame while held,
// the up to the same object, and who hears nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "host_fixture.h"

using namespace host;
using hosttest::HostTest;
using hosttest::kCamera;

namespace {

struct Counts {
  int down = 0, drag = 0, up = 0;
  // Lets a test compare all three counts at once, so a stray drag or up fails it just as a missing
  // one does.
  friend bool operator==(const Counts&, const Counts&) = default;
};
// GoogleTest prints values through this operator, so a failed comparison shows the counts instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << "{down " << c.down << ", drag " << c.drag << ", up " << c.up << "}";
}

// Kept outside the probes and keyed by object name, so the counts can still be read after a test
// has destroyed the component or the whole object.
std::map<std::string, Counts> g_counts;
std::vector<std::string> g_calls;
// Where the latest up saw the pointer. It isn't reset between tests, so check that an up arrived
// before reading it.
Vec3 g_upAt;

class PointerProbe : public Behaviour {
 public:
  // The same order as the names in the registration below, which scenes use to choose a value.
  enum OnDown { Nothing, DestroySelf, DestroyObj, DisableSelf, DisableCollider };
  OnDown onDown = Nothing;
  void OnPointerDown() override {
    // Counted before the switch, so the down is on record even when the probe then removes itself
    // or its object.
    ++g_counts[object().name].down;
    switch (onDown) {
      case Nothing: break;
      case DestroySelf: DestroyComponent(object(), "PointerProbe"); break;
      case DestroyObj: DestroyObject(object()); break;
      case DisableSelf: SetEnabled(false); break;
      case DisableCollider: EnableCollider(object(), false); break;
    }
  }
  void OnPointerDrag() override { ++g_counts[object().name].drag; }
  void OnPointerUp() override {
    ++g_counts[object().name].up;
    // Read inside the handler, since the point of interest is what a behaviour sees while it
    // handles the up.
    g_upAt = ScreenToWorld(PointerPosition());
  }
  // Buttons call this and FireWith by their registered names; the object's name in the entry tells
  // which target was reached.
  void Fire() { g_calls.push_back(object().name + ".Fire"); }
  void FireWith(int n) { g_calls.push_back(object().name + ".FireWith " + std::to_string(n)); }
};
Register<PointerProbe> reg("PointerProbe", [](KindBuilder<PointerProbe>& k) {
  k.EnumField("onDown", &PointerProbe::onDown, {"Nothing", "DestroySelf", "DestroyObj", "DisableSelf", "DisableCollider"})
      .Method("Fire", &PointerProbe::Fire)
      .Method("FireWith", &PointerProbe::FireWith);
});

class Pointers : public HostTest {
 protected:
  void SetUp() override {
    // The globals outlive a test, so without this its counts would start from the previous test's.
    // Tests that loop over rows also clear them for each row.
    g_counts.clear();
    g_calls.clear();
  }
  // Objects as JSON fragments after the camera.
  void Scene(const std::string& objects) { Start(std::string(R"({ "objects": [ )") + kCamera + "," + objects + "]}"); }
  // Looking up a name that was never counted creates a zero entry, so "heard nothing" can be
  // tested by comparing with Counts{}.
  Counts C(const std::string& name) { return g_counts[name]; }
};

// Two 2x2 boxes, a at x = -3 and b at x = 3.
const char* kTwo = R"(
  { "name": "a", "position": [-3, 0], "collider": { "size": [2, 2, 1] }, "behaviours": [ "PointerProbe" ] },
  { "name": "b", "position": [3, 0], "collider": { "size": [2, 2, 1] }, "behaviours": [ "PointerProbe" ] })";

TEST_F(Pointers, DragEveryFrameWhileHeldEvenWithoutMovementButNotOnTheFrameOfTheDown) {
  Scene(kTwo);
  // Press and MoveTo take world positions, so this is the centre of a. Nothing reaches the probe
  // until a frame runs.
  Press(-3, 0);
  Frames(1);
  EXPECT_EQ(C("a"), (Counts{1, 0, 0}));
  Frames(4);
  EXPECT_EQ(C("a"), (Counts{1, 4, 0}));
  Release();
  // The frame that handles the release delivers the up and no further drag, so the count stays at
  // 4.
  Frames(1);
  EXPECT_EQ(C("a"), (Counts{1, 4, 1}));
  Frames(3);
  EXPECT_EQ(C("a"), (Counts{1, 4, 1}));
  EXPECT_EQ(C("b"), Counts{});
}

TEST_F(Pointers, DownAndUpInOneFrameMakeNoDrag) {
  Scene(kTwo);
  Press(-3, 0);
  // Both events wait for the same frame. Neither may be lost: the probe has to hear the down and
  // then the up.
  Release();
  Frames(3);
  EXPECT_EQ(C("a"), (Counts{1, 0, 1}));
}

TEST_F(Pointers, UpGoesToThePressedObjectEvenAfterThePointerLeftIt) {
  Scene(kTwo);
  Press(-3, 0);
  Frames(1);
  MoveTo(3, 0);  // over b
  // Two frames over b still give two drags to a, because the press has bound the pointer to a
  // until the release.
  Frames(2);
  MoveTo(0, 4);  // over nothing
  Release();
  Frames(1);
  EXPECT_EQ(C("a"), (Counts{1, 2, 1}));
  EXPECT_EQ(C("b"), Counts{});
}

TEST_F(Pointers, UpSeesThePointerWhereItWasLastMoved) {
  Scene(kTwo);
  Press(-3, 0);
  Frames(1);
  MoveTo(2, 1);
  Release();  // in the same frame as the move
  Frames(1);
  // An ASSERT, because without an up g_upAt would hold an old value and the checks after it would
  // mean nothing.
  ASSERT_EQ(C("a").up, 1);
  EXPECT_NEAR(g_upAt.x, 2, 1e-3);
  EXPECT_NEAR(g_upAt.y, 1, 1e-3);
}

TEST_F(Pointers, PressOnNothingGoesNowhereAndLaterMovesDoNotCapture) {
  Scene(kTwo);
  // The gap between the boxes: a covers x from -4 to -2 and b from 2 to 4. The target is chosen at
  // the press, so moving over a afterwards with the pointer held must not begin a gesture.
  Press(0, 0);
  Frames(1);
  MoveTo(-3, 0);
  Frames(2);
  Release();
  Frames(1);
  EXPECT_EQ(C("a"), Counts{});
  EXPECT_EQ(C("b"), Counts{});
}

TEST_F(Pointers, ExtraPressesWhileHeldAreIgnored) {
  Scene(kTwo);
  Press(-3, 0);
  Frames(1);
  Press(3, 0);  // a second finger on b
  Frames(2);
  EXPECT_EQ(C("b"), Counts{});
  // The second press neither ends a's gesture nor costs it a drag.
  EXPECT_EQ(C("a"), (Counts{1, 2, 0}));
  // The pointer is still the first finger.
  Vec3 p = ScreenToWorld(PointerPosition());
  // The ignored press was at x = 3, so a value near -3 shows that it didn't move the pointer
  // either.
  EXPECT_NEAR(p.x, -3, 1e-3);
  Release();
  Frames(1);
  EXPECT_EQ(C("a"), (Counts{1, 2, 1}));
  EXPECT_EQ(C("b"), Counts{});
  // Once up, a new press counts again.
  Press(3, 0);
  Frames(1);
  EXPECT_EQ(C("b"), (Counts{1, 0, 0}));
}

// a and b overlap at the origin; which one the press reaches.
TEST_F(Pointers, NearestTheCameraWinsThenHighestSortingOrder) {
  struct Row {
    const char* name;
    float za, zb;
    int orderA, orderB;
    bool aFirst;  // scene order
    const char* winner;
  };
  // A smaller z is nearer the camera. Depth decides first: in "b nearer" b wins with order 0
  // against 10. The order counts only at equal depth, where the higher one wins, so -1 beats -5.
  // Rows with the listing reversed show that the place in the scene file has no say.
  const Row rows[] = {
      {"b nearer", 0, -1, 10, 0, true, "b"},
      {"a nearer", -1, 0, 0, 10, true, "a"},
      {"a nearer, listed last", -1, 0, 0, 10, false, "a"},
      {"same depth, a drawn on top", 0, 0, 5, 1, true, "a"},
      {"same depth, b drawn on top", 0, 0, 1, 5, true, "b"},
      {"same depth, b on top, listed first", 0, 0, 1, 5, false, "b"},
      {"same depth, a on top, listed last", 0, 0, 5, 1, false, "a"},
      {"negative orders", 0, 0, -5, -1, true, "b"},
  };
  for (const Row& r : rows) {
    // Each row uses the names a and b again, so old counts would be mixed into the new row.
    g_counts.clear();
    // The box is just 0.1 deep, so boxes one unit apart in z stay clearly separate and those at
    // the same z coincide.
    auto obj = [](const char* n, float z, int order) {
      return std::string(R"({ "name": ")") + n + R"(", "position": [0, 0, )" + std::to_string(z) +
             R"(], "sprite": { "order": )" + std::to_string(order) +
             R"( }, "collider": { "size": [2, 2, 0.1] }, "behaviours": [ "PointerProbe" ] })";
    };
    std::string a = obj("a", r.za, r.orderA), b = obj("b", r.zb, r.orderB);
    Scene(r.aFirst ? a + "," + b : b + "," + a);
    Press(0.5f, 0.5f);
    Frames(1);
    const std::string loser = std::string(r.winner) == "a" ? "b" : "a";
    EXPECT_EQ(C(r.winner).down, 1) << r.name;
    EXPECT_EQ(C(loser).down, 0) << r.name;
  }
}

TEST_F(Pointers, DisabledColliderInactiveObjectAndDisabledBehaviourGetNothing) {
  // Each row puts `top` over `under` and switches top off one way.
  struct Row {
    const char* name;
    const char* top;
    const char* underGets;  // "down" if the press falls through to `under`
  };
  // "under" sits at z = 1, behind "top" at 0, so it gets the press only if top can't be hit. A
  // disabled behaviour doesn't make its object transparent: the box still stops the press, and
  // neither probe hears anything.
  const Row rows[] = {
      {"collider off", R"("collider": { "size": [2, 2, 1], "enabled": false }, "behaviours": [ "PointerProbe" ])",
       "down"},
      {"object inactive", R"("active": false, "collider": { "size": [2, 2, 1] }, "behaviours": [ "PointerProbe" ])",
       "down"},
      {"no collider", R"("behaviours": [ "PointerProbe" ])", "down"},
      // The object still takes the press; only its disabled behaviour is silent.
      {"behaviour off",
       R"("collider": { "size": [2, 2, 1] }, "behaviours": [ { "kind": "PointerProbe", "enabled": false } ])", ""},
  };
  for (const Row& r : rows) {
    g_counts.clear();
    Scene(std::string(R"({ "name": "under", "position": [0, 0, 1], "collider": { "size": [2, 2, 1] },
                          "behaviours": [ "PointerProbe" ] },
                        { "name": "top", "position": [0, 0, 0], )") + r.top + "}");
    Press(0, 0);
    Frames(3);
    Release();
    Frames(1);
    EXPECT_EQ(C("top"), Counts{}) << r.name;
    // Three held frames are one down and two drags, and the release adds the up.
    EXPECT_EQ(C("under"), std::string(r.underGets) == "down" ? (Counts{1, 2, 1}) : Counts{}) << r.name;
  }
}

TEST_F(Pointers, SwitchedOffDuringAGestureGetsNothingMoreNotEvenTheUp) {
  struct Row {
    const char* name;
    std::function<void()> off;
  };
  // Five ways to stop a listening, each applied from outside between two frames of a running
  // gesture.
  const Row rows[] = {
      {"DestroyComponent", [] { DestroyComponent("a", "PointerProbe"); }},
      {"DestroyObject", [] { DestroyObject("a"); }},
      {"collider off", [] { EnableCollider("a", false); }},
      {"object inactive", [] { SetActive("a", false); }},
      {"behaviour off", [] { GetComponent("a", "PointerProbe")->SetEnabled(false); }},
  };
  for (const Row& r : rows) {
    g_counts.clear();
    Scene(kTwo);
    Press(-3, 0);
    Frames(3);
    // Makes sure the gesture was really under way; without that, the unchanged counts after the
    // switch would prove nothing.
    ASSERT_EQ(C("a"), (Counts{1, 2, 0})) << r.name;
    r.off();
    Frames(3);
    Release();
    Frames(2);
    EXPECT_EQ(C("a"), (Counts{1, 2, 0})) << r.name;
    EXPECT_EQ(C("b"), Counts{}) << r.name;
    // Losing the target mid-gesture must not raise a diagnostic either. The front() is evaluated
    // only when the check fails, that is, when diags has an entry.
    EXPECT_TRUE(diags.empty()) << r.name << ": " << diags.front();
  }
}

TEST_F(Pointers, SwitchedOffInItsOwnDownGetsNoDragOrUp) {
  // Here the probe switches itself off from within OnPointerDown, so the target is lost while its
  // own event is being delivered. The down remains counted, and the two held frames and the
  // release that follow add nothing.
  for (const char* how : {"DestroySelf", "DestroyObj", "DisableSelf", "DisableCollider"}) {
    g_counts.clear();
    Scene(std::string(R"({ "name": "a", "collider": { "size": [2, 2, 1] },
                          "behaviours": [ { "kind": "PointerProbe", "fields": { "onDown": ")") +
          how + R"(" } } ] })");
    Press(0, 0);
    Frames(3);
    Release();
    Frames(1);
    EXPECT_EQ(C("a"), (Counts{1, 0, 0})) << how;
  }
}

TEST_F(Pointers, DestroyedObjectsSlotReusedMidGestureHearsNothing) {
  Scene(kTwo);
  Press(-3, 0);
  Frames(1);
  DestroyObject("a");
  // Lets a frame pass between the removal and the new object, so the slot is free to be taken.
  Frames(1);
  // A new object takes the freed slot, under the pointer, with a probe.
  ObjectId id = host->world().Create("a2");
  Object& o = *host->world().Get(id);
  o.SetLocalPosition({-3, 0, 0});
  BoxCollider c;
  c.size = {2, 2, 1};
  o.collider = c;
  AttachComponent(o, "PointerProbe");
  Frames(2);
  Release();
  Frames(1);
  EXPECT_EQ(C("a2"), Counts{});
}

TEST_F(Pointers, ButtonFiresOnPressNotOnRelease) {
  struct Row {
    const char* name;
    const char* button;
    std::vector<std::string> calls;
  };
  // A button without a "target" calls the method on its own object. The script object stands at
  // (6, 3), away from the press, so it can be reached only through the button.
  const Row rows[] = {
      {"plain", R"({ "method": "Fire", "target": "script" })", {"script.Fire"}},
      {"with an argument", R"({ "method": "FireWith", "target": "script", "arg": 7 })", {"script.FireWith 7"}},
      {"on itself", R"({ "method": "Fire" })", {"btn.Fire"}},
      {"not interactable", R"({ "method": "Fire", "target": "script", "interactable": false })", {}},
  };
  for (const Row& r : rows) {
    g_calls.clear();
    g_counts.clear();
    Scene(std::string(R"({ "name": "script", "position": [6, 3], "behaviours": [ "PointerProbe" ] },
                        { "name": "btn", "collider": { "size": [2, 2, 1] }, "behaviours": [ "PointerProbe" ],
                          "button": )") + r.button + "}");
    Press(0.5f, 0);
    Frames(1);
    EXPECT_EQ(g_calls, r.calls) << r.name;
    // The finger slides off before lifting: nothing more fires.
    MoveTo(5, -4);
    Frames(2);
    Release();
    Frames(1);
    EXPECT_EQ(g_calls, r.calls) << r.name;
    // The same in each row, also for the button that isn't interactable: that setting stops the
    // call, while the collider still passes pointer events to the behaviour.
    EXPECT_EQ(C("btn"), (Counts{1, 2, 1})) << r.name;
  }
}

TEST_F(Pointers, ButtonWithoutAColliderIsHitThroughItsSize) {
  Scene(R"({ "name": "btn", "behaviours": [ "PointerProbe" ], "button": { "method": "Fire", "size": [3, 1] } })");
  // The size [3, 1] reaches 1.5 to either side and 0.5 up and down, so (1.4, 0) is inside and (0,
  // 0.6) is not.
  Press(1.4f, 0);
  Frames(1);
  Release();
  Frames(1);
  Press(0, 0.6f);  // outside its 1-unit height
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"btn.Fire"}));
  // Needed before the next press, since a press during a held one is ignored and the last check
  // would then pass for the wrong reason.
  Release();
  Frames(1);
  EnableButton("btn", false);
  Press(0, 0);
  Frames(1);
  // Still the one call from the first press: the switched-off button doesn't fire even when hit at
  // its centre.
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(Pointers, PressOnAChildOfATurnedParentUsesItsWorldBox) {
  // A 4x1 bar turned 90 degrees stands upright: (0, 1.5) hits it, (1.5, 0) does not.
  Scene(R"({ "name": "arm", "rotation": 90, "children": [
             { "name": "bar", "collider": { "size": [4, 1, 1] }, "behaviours": [ "PointerProbe" ] } ] })");
  // Turned upright, the bar covers x from -0.5 to 0.5 and y from -2 to 2. This point would be
  // inside if the parent's rotation were left out.
  Press(1.5f, 0);
  Frames(1);
  Release();
  Frames(1);
  EXPECT_EQ(C("bar").down, 0);
  Press(0, 1.5f);
  Frames(1);
  EXPECT_EQ(C("bar").down, 1);
}

// A turned, stretched root whose collider sits off its centre: its outline is
// found at its far ends, and not at the object's own position.
TEST_F(Pointers, PressOnATurnedScaledRootWithAnOffsetColliderUsesItsWorldBox) {
  // Offset (1.5, 0) scaled to (3, 0) and turned to (0, 3): the box covers
  // x in [1.5, 2.5], y in [-1, 3].
  Scene(R"({ "name": "slab", "position": [2, -2], "rotation": 90, "scale": [2, 0.5],
             "collider": { "size": [2, 2, 1], "offset": [1.5, 0, 0] }, "behaviours": [ "PointerProbe" ] })");
  struct Row {
    float x, y;
    bool hit;
  };
  // The 2x2 box is scaled to 4x1 and turned to 1 wide and 4 tall, centred at (2, -2) + (0, 3) =
  // (2, 1). The points lie 0.05 to either side of its edges, and the last is the object's own
  // position, which is outside the box.
  const Row rows[] = {{2, 2.95f, true}, {2, 3.05f, false}, {2.45f, -0.95f, true},
                      {2.55f, 1, false}, {1.55f, 1, true},  {2, -2, false}};
  int downs = 0;
  for (const Row& r : rows) {
    Press(r.x, r.y);
    Frames(1);
    Release();
    Frames(1);
    // The probe's count runs on through the rows, so the expected total grows by one with each hit
    // and stays put on a miss.
    downs += r.hit;
    EXPECT_EQ(C("slab").down, downs) << r.x << ", " << r.y;
  }
}

// What may be hit is kept from one press to the next: a collider or button
// that comes, goes or is switched on in between, and an object made since,
// are seen by the next press.
TEST_F(Pointers, WhatCanBeHitFollowsPartsAndObjectsThatComeAndGo) {
  Scene(R"({ "name": "a", "position": [-3, 0], "collider": { "size": [2, 2, 1] } },
           { "name": "b", "position": [3, 0] })");
  // Asks the pointer directly what lies at a point on the x axis, without a press, so no gesture
  // is left open between rows. A null result means nothing was hit.
  auto hit = [&](float x) {
    Object* o = host->pointer().HitTest(host->world(), host->View(), Screen(x, 0));
    return o ? o->name : std::string("nothing");
  };
  struct Row {
    const char* name;
    std::function<void(World&)> change;
    float x;
    const char* expect;
  };
  // The rows build on one another in one world and can't be reordered: c has to exist before its
  // button is switched off, and a's collider is taken away before it is given back.
  const Row rows[] = {
      {"as loaded", [](World&) {}, -3, "a"},
      {"no collider yet", [](World&) {}, 3, "nothing"},
      {"a collider given", [](World& w) { w.Find("b")->collider = BoxCollider{}; }, 3, "b"},
      {"a collider taken", [](World& w) { w.Find("a")->collider.reset(); }, -3, "nothing"},
      {"an object made since",
       [](World& w) {
         Object& c = *w.Get(w.Create("c"));
         c.SetLocalPosition({0, 0, 0});
         // No collider is added, so c can be hit only through its button.
         c.button = Button{};
       },
       0, "c"},
      {"its button switched off", [](World& w) { w.Find("c")->button->interactable = false; }, 0, "nothing"},
      {"a collider given back", [](World& w) { w.Find("a")->collider = BoxCollider{}; }, -3, "a"},
  };
  for (const Row& r : rows) {
    r.change(host->world());
    // A frame between the change and the question, as there would be between two presses.
    Frames(1);
    EXPECT_EQ(hit(r.x), r.expect) << r.name;
  }
}

TEST_F(Pointers, BackKeyIsReleasedForOneFrame) {
  Scene(kTwo);
  host->pointer().Back();
  Frames(1);
  EXPECT_TRUE(BackKeyReleased());  // as Update saw it
  // Running another frame is what clears the state; no release call is needed.
  Frames(1);
  EXPECT_FALSE(BackKeyReleased());
}

}  // namespace
