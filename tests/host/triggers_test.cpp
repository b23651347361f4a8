// Trigger callbacks: enter, stay once per physics step, exit for 3D boxes; enter
// only for 2D; boxes placed through the transform tree; switched-off colliders
// and objects take no part.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host_fixture.h"

using namespace host;
using hosttest::HostTest;

namespace {

struct Counts {
  int enter = 0, stay = 0, exit = 0, enter2D = 0;
  friend bool operator==(const Counts&, const Counts&) = default;
};
std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << "{enter " << c.enter << ", stay " << c.stay << ", exit " << c.exit << ", enter2D " << c.enter2D
            << "}";
}

std::map<std::string, Counts> g_counts;  // "self<-other"
std::vector<std::string> g_enters;        // "self<-other", in the order they came

class TriggerCounter : public Behaviour {
 public:
  void OnTriggerEnter(Object& o) override {
    ++At(o).enter;
    g_enters.push_back(object().name + "<-" + o.name);
  }
  void OnTriggerStay(Object& o) override { ++At(o).stay; }
  void OnTriggerExit(Object& o) override { ++At(o).exit; }
  void OnTriggerEnter2D(Object& o) override { ++At(o).enter2D; }

 private:
  Counts& At(Object& o) { return g_counts[object().name + "<-" + o.name]; }
};
Register<TriggerCounter> reg("TriggerCounter");

// Two boxes; `b` may be moved, switched off or nested by each test.
std::string Pair(const std::string& aCollider, const std::string& bCollider, const std::string& bPos = "[0.5, 0]") {
  return R"({ "objects": [
    { "name": "a", "collider": )" + aCollider + R"(, "behaviours": [ "TriggerCounter" ] },
    { "name": "b", "position": )" + bPos + R"(, "collider": )" + bCollider + R"(,
      "behaviours": [ "TriggerCounter" ] } ]})";
}
const char* kTrigger = R"({ "size": [1, 1, 1], "trigger": true })";
const char* kSolid = R"({ "size": [1, 1, 1] })";
const char* kTrigger2D = R"({ "size": [1, 1], "trigger": true, "kind": "2d" })";
const char* kSolid2D = R"({ "size": [1, 1], "kind": "2d" })";

class Triggers3D : public HostTest {
 protected:
  void SetUp() override { g_counts.clear(); }
  Counts AB() { return g_counts["a<-b"]; }
  Counts BA() { return g_counts["b<-a"]; }
  // A fixed stream of floats in [lo, hi), for worlds of boxes laid out at random.
  struct Random {
    uint32_t seed;
    float operator()(float lo, float hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
  };
  // The pairs (by place in `boxes`) that touch now, by a test of every pair:
  // both colliders on, a trigger among them.
  std::set<std::pair<size_t, size_t>> TouchingPairs(const std::vector<Object*>& boxes) {
    std::set<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const BoxCollider &a = *boxes[i]->collider, &b = *boxes[j]->collider;
        if (a.enabled && b.enabled && (a.trigger || b.trigger) &&
            Overlap3D(WorldBox(host->world(), *boxes[i]), WorldBox(host->world(), *boxes[j])))
          pairs.insert({i, j});
      }
    return pairs;
  }
  // a and b apart, then meeting once `change` is made, then apart once it is undone.
  void ExpectMeetOnlyWhileChanged(const char* name, const std::function<void(World&)>& change,
                                  const std::function<void(World&)>& undo) {
    Frames(2);
    EXPECT_EQ(AB(), Counts{}) << name;
    change(host->world());
    Frames(2);
    EXPECT_EQ(AB().enter, 1) << name;
    undo(host->world());
    Frames(2);
    EXPECT_EQ(AB().exit, 1) << name;
  }
};

TEST_F(Triggers3D, EnterOnceThenStayOncePerPhysicsStepThenExit) {
  struct Row {
    float dt;
    int frames;  // one second of play: 50 physics steps
  };
  for (Row r : {Row{1.0f / 60, 60}, Row{0.05f, 20}, Row{0.1f, 10}}) {
    g_counts.clear();
    Start(Pair(kTrigger, kSolid));
    Frames(r.frames, r.dt);
    EXPECT_EQ(AB(), (Counts{1, 49, 0, 0})) << "dt " << r.dt;
    EXPECT_EQ(BA(), (Counts{1, 49, 0, 0})) << "dt " << r.dt;
    SetPosition("b", {3, 0, 0});
    Frames(1, 0.02f);
    EXPECT_EQ(AB(), (Counts{1, 49, 1, 0})) << "dt " << r.dt;
    Frames(10);
    EXPECT_EQ(BA(), (Counts{1, 49, 1, 0})) << "dt " << r.dt;
  }
}

TEST_F(Triggers3D, PairNeedsATriggerAndTheSameKind) {
  struct Row {
    const char *a, *b;
    Counts want;
  };
  const Row rows[] = {
      {kTrigger, kTrigger, {1, 9, 0, 0}},  {kTrigger, kSolid, {1, 9, 0, 0}}, {kSolid, kSolid, {}},
      {kTrigger, kTrigger2D, {}},          {kSolid2D, kTrigger, {}},
      {kTrigger2D, kSolid2D, {0, 0, 0, 1}}, {kTrigger2D, kTrigger2D, {0, 0, 0, 1}}, {kSolid2D, kSolid2D, {}},
  };
  for (const Row& r : rows) {
    g_counts.clear();
    Start(Pair(r.a, r.b));
    Frames(10);
    EXPECT_EQ(AB(), r.want) << r.a << " / " << r.b;
    EXPECT_EQ(BA(), r.want) << r.a << " / " << r.b;
  }
}

TEST_F(Triggers3D, TwoDimensionalPairsEnterOnlyAndEnterAgainAfterParting) {
  Start(Pair(kTrigger2D, kSolid2D));
  Frames(20);
  SetPosition("b", {3, 0, 0});
  Frames(5);
  SetPosition("b", {0.5f, 0, 0});
  Frames(5);
  EXPECT_EQ(AB(), (Counts{0, 0, 0, 2}));
  EXPECT_EQ(BA(), (Counts{0, 0, 0, 2}));
}

TEST_F(Triggers3D, TwoDimensionalBoxesIgnoreDepth) {
  Start(Pair(kTrigger2D, kSolid2D, "[0.5, 0, 5]"));
  Frames(2);
  EXPECT_EQ(AB().enter2D, 1);
  g_counts.clear();
  Start(Pair(kTrigger, kSolid, "[0.5, 0, 5]"));
  Frames(2);
  EXPECT_EQ(AB(), Counts{});
}

// `a` is a 1x1 box at the origin under two parents; `b` a 0.1 box whose near
// edge is at x = 0.57, out of reach unless a's parents turn or grow it. The
// parents' transforms compose in order: grand * parent * a.
TEST_F(Triggers3D, BoxesFollowRotationAndScaleThroughTheParentChain) {
  struct Row {
    const char* name;
    const char* grand;
    const char* parent;
    bool hits;
  };
  const char* id = R"("position": [0, 0])";
  const Row rows[] = {
      {"plain", id, id, false},
      {"turned 45", R"("rotation": 45)", id, true},  // the corner reaches 0.707
      {"parent turned 45", id, R"("rotation": 45)", true},
      {"turned 45 twice", R"("rotation": 45)", R"("rotation": 45)", false},
      {"turned 90", R"("rotation": 90)", id, false},
      {"scaled 1.2 in x", R"("scale": [1.2, 1])", id, true},
      {"scaled 3 in y", R"("scale": [1, 3])", id, false},
      {"scales multiply", R"("scale": [1.1, 1])", R"("scale": [1.1, 1])", true},
      {"moved away", R"("position": [-0.2, 0])", id, false},
      {"moved closer", R"("position": [0.1, 0])", id, true},
      {"moved back", id, R"("position": [-0.1, 0])", false},
      {"moved back, then turned round", R"("rotation": 180)", R"("position": [-0.1, 0])", true},
      // Turning the grandparent turns the parent's squeeze with it...
      {"turned, squeezed in x", R"("rotation": 90)", R"("scale": [1.2, 1])", false},
      {"turned, squeezed in y", R"("rotation": 90)", R"("scale": [1, 1.2])", true},
      // ... while a squeezed grandparent squeezes the turned box in world x.
      {"squeezed in x, turned", R"("scale": [1.2, 1])", R"("rotation": 90)", true},
      {"squeezed in y, turned", R"("scale": [1, 1.2])", R"("rotation": 90)", false},
  };
  for (const Row& r : rows) {
    g_counts.clear();
    Start(std::string(R"({ "objects": [
      { "name": "grand", )") + r.grand + R"(, "children": [
        { "name": "parent", )" + r.parent + R"(, "children": [
          { "name": "a", "collider": { "size": [1, 1, 1], "trigger": true }, "behaviours": [ "TriggerCounter" ] } ] } ] },
      { "name": "b", "position": [0.62, 0], "collider": { "size": [0.1, 0.1, 1] }, "behaviours": [ "TriggerCounter" ] }
    ]})");
    Frames(2);
    EXPECT_EQ(AB().enter, r.hits ? 1 : 0) << r.name;
    EXPECT_EQ(BA().enter, r.hits ? 1 : 0) << r.name;
  }
}

TEST_F(Triggers3D, ChildOfATurnedParentMovesWithIt) {
  // a sits 2 units along its parent's x axis; turning the parent 90 degrees
  // carries it onto b at (0, 2).
  Start(R"({ "objects": [
    { "name": "arm", "children": [
      { "name": "a", "position": [2, 0], "collider": { "size": [1, 1, 1], "trigger": true },
        "behaviours": [ "TriggerCounter" ] } ] },
    { "name": "b", "position": [0, 2], "collider": { "size": [1, 1, 1] }, "behaviours": [ "TriggerCounter" ] } ]})");
  Frames(2);
  EXPECT_EQ(AB(), Counts{});
  SetRotation("arm", {0, 0, 90});
  Frames(2);
  EXPECT_EQ(AB().enter, 1);
  EXPECT_EQ(BA().enter, 1);
}

// Boxes are kept from step to step: each change anywhere up the chain, or to
// the collider, carries `a` onto b (at x 4) and undoing it carries it off again.
TEST_F(Triggers3D, BoxFollowsEveryChangeUpItsChainFromStepToStep) {
  struct Case {
    const char* name;
    std::function<void(World&)> change, undo;
  };
  auto pos = [](const char* n, Vec3 p) { return [=](World& w) { w.Find(n)->SetLocalPosition(p); }; };
  auto scale = [](const char* n, Vec3 s) { return [=](World& w) { w.Find(n)->SetLocalScale(s); }; };
  auto size = [](float x) { return [=](World& w) { w.Find("a")->collider->size = {x, 1, 1}; }; };
  auto offset = [](float x) { return [=](World& w) { w.Find("a")->collider->offset = {x, 0, 0}; }; };
  auto parent = [](const char* n) { return [=](World& w) { w.SetParent(*w.Find("a"), w.Find(n), false); }; };
  const std::vector<Case> cases = {
      {"root moves", pos("root", {4, 0, 0}), pos("root", {0, 0, 0})},
      {"middle moves", pos("mid", {4, 0, 0}), pos("mid", {0, 0, 0})},
      {"object moves", pos("a", {4, 0, 0}), pos("a", {0, 0, 0})},
      {"root scales", scale("root", {1, 1, 1}), scale("root", {0.1f, 0.1f, 1})},
      {"collider grows", size(9), size(1)},
      {"collider shifts", offset(4), offset(0)},
      {"re-parented", parent("far"), parent("mid")},
  };
  for (const Case& c : cases) {
    g_counts.clear();
    // a at x 4 under the root's scale 0.1 sits at 0.4; "far" sits at 4.
    Start(R"({ "objects": [
      { "name": "root", "scale": [0.1, 0.1, 1], "children": [
        { "name": "mid", "children": [
          { "name": "a", "collider": { "size": [1, 1, 1], "trigger": true }, "behaviours": [ "TriggerCounter" ] } ] } ] },
      { "name": "far", "position": [4, 0] },
      { "name": "b", "position": [4, 0], "collider": { "size": [1, 1, 1] }, "behaviours": [ "TriggerCounter" ] } ]})");
    if (std::string(c.name) == "root scales") {
      Obj("a").SetLocalPosition({4, 0, 0});
    } else if (std::string(c.name) != "re-parented") {
      Obj("root").SetLocalScale({1, 1, 1});
    }
    ExpectMeetOnlyWhileChanged(c.name, c.change, c.undo);
  }
}

// The same for a box on a root, which a step may tell unmoved from what it
// kept of the root alone: every change must still show.
TEST_F(Triggers3D, ARootBoxFollowsEveryChangeFromStepToStep) {
  struct Case {
    const char* name;
    std::function<void(World&)> change, undo;
  };
  auto a = [](World& w) -> Object& { return *w.Find("a"); };
  auto set = [&](auto f) { return [=](World& w) { f(a(w)); }; };
  const std::vector<Case> cases = {
      {"moves", set([](Object& o) { o.SetLocalPosition({4, 0, 0}); }), set([](Object& o) { o.SetLocalPosition({}); })},
      {"turns", set([](Object& o) { o.SetLocalEuler({0, 0, 90}); }), set([](Object& o) { o.SetLocalEuler({}); })},
      {"scales", set([](Object& o) { o.SetLocalScale({9, 1, 1}); }), set([](Object& o) { o.SetLocalScale({1, 1, 1}); })},
      {"collider grows", set([](Object& o) { o.collider->size = {9, 9, 1}; }), set([](Object& o) { o.collider->size = {1, 9, 1}; })},
      {"collider shifts", set([](Object& o) { o.collider->offset = {4, 0, 0}; }), set([](Object& o) { o.collider->offset = {}; })},
      {"given a parent", [&](World& w) { w.SetParent(a(w), w.Find("far"), false); },
       [&](World& w) { w.SetParent(a(w), nullptr, false); }},
  };
  for (const Case& c : cases) {
    g_counts.clear();
    // a is tall and thin: turned, widened or scaled along x it reaches b at
    // x 4; moved, shifted or put under "far" it meets b.
    Start(R"({ "objects": [
      { "name": "far", "position": [4, 0] },
      { "name": "a", "collider": { "size": [1, 9, 1], "trigger": true }, "behaviours": [ "TriggerCounter" ] },
      { "name": "b", "position": [4, 0], "collider": { "size": [1, 1, 1] }, "behaviours": [ "TriggerCounter" ] } ]})");
    ExpectMeetOnlyWhileChanged(c.name, c.change, c.undo);
  }
}

TEST_F(Triggers3D, SwitchedOffCollidersAndObjectsTakeNoPart) {
  struct Row {
    const char* name;
    std::function<void()> off, on;
  };
  const Row rows[] = {
      {"collider of a", [] { EnableCollider("a", false); }, [] { EnableCollider("a", true); }},
      {"collider of b", [] { EnableCollider("b", false); }, [] { EnableCollider("b", true); }},
      {"object a", [] { SetActive("a", false); }, [] { SetActive("a", true); }},
      {"parent of b", [] { SetActive("holder", false); }, [] { SetActive("holder", true); }},
  };
  for (const Row& r : rows) {
    g_counts.clear();
    Start(R"({ "objects": [
      { "name": "a", "collider": { "size": [1, 1, 1], "trigger": true }, "behaviours": [ "TriggerCounter" ] },
      { "name": "holder", "children": [
        { "name": "b", "position": [3, 0], "collider": { "size": [1, 1, 1] }, "behaviours": [ "TriggerCounter" ] } ] } ]})");
    r.off();
    SetPosition("b", {0.5f, 0, 0});
    Frames(10);
    EXPECT_EQ(AB(), Counts{}) << r.name;
    EXPECT_EQ(BA(), Counts{}) << r.name;
    // Back on while overlapping: an enter, then stays.
    r.on();
    Frames(10);
    EXPECT_EQ(AB(), (Counts{1, 9, 0, 0})) << r.name;
    // Off while overlapping: no more stays, and no exit from a box that left the game.
    r.off();
    Frames(10);
    EXPECT_EQ(AB(), (Counts{1, 9, 0, 0})) << r.name;
    // On again: a new contact.
    r.on();
    Frames(1);
    EXPECT_EQ(AB(), (Counts{2, 9, 0, 0})) << r.name;
  }
}

TEST_F(Triggers3D, DisabledBehaviourHearsNothingButItsNeighboursDo) {
  Start(R"({ "objects": [
    { "name": "a", "collider": { "size": [1, 1, 1], "trigger": true },
      "behaviours": [ { "kind": "TriggerCounter", "enabled": false } ] },
    { "name": "b", "position": [0.5, 0], "collider": { "size": [1, 1, 1] }, "behaviours": [ "TriggerCounter" ] } ]})");
  Frames(5);
  EXPECT_EQ(AB(), Counts{});
  EXPECT_EQ(BA(), (Counts{1, 4, 0, 0}));
}

TEST_F(Triggers3D, DestroyedObjectLeavesWithoutAnExitAndTheOtherGoesOn) {
  Start(Pair(kTrigger, kSolid));
  Frames(3);
  DestroyObject("b");
  Frames(3);
  EXPECT_EQ(AB(), (Counts{1, 2, 0, 0}));
  EXPECT_TRUE(diags.empty());
}

// Only boxes that meet reach the exact test; none that meet may be left out,
// however tall, wide, turned or far from the origin they are.
TEST_F(Triggers3D, EveryMeetingPairIsFoundWhateverTheBoxesSizeAndPlace) {
  struct Row {
    const char* name;
    const char* aCollider;
    const char* bPos;
    bool meet;
  };
  const Row rows[] = {
      {"across a band edge", kTrigger, "[0, 0.9]", true},
      {"just apart vertically", kTrigger, "[0, 1.05]", false},
      {"just apart sideways", kTrigger, "[1.05, 0]", false},
      {"tall box, far end", R"({ "size": [1, 10, 1], "trigger": true })", "[0, 5.2]", true},
      {"very tall box, far end", R"({ "size": [1, 400, 1], "trigger": true })", "[0, -199]", true},
      {"very tall box, beside it", R"({ "size": [1, 400, 1], "trigger": true })", "[1.2, 150]", false},
      {"very wide box, far end", R"({ "size": [400, 1, 1], "trigger": true })", "[199, 0]", true},
      {"far from the origin", kTrigger, "[-5000.5, -3000.5]", false},
  };
  for (const Row& r : rows) {
    g_counts.clear();
    Start(Pair(r.aCollider, kSolid, r.bPos));
    Frames(3);
    EXPECT_EQ(AB().enter, r.meet ? 1 : 0) << r.name;
  }
  // Both far from the origin, and a long box turned so that it reaches b.
  g_counts.clear();
  Start(R"({ "objects": [
    { "name": "a", "position": [-5000, -3000], "collider": { "size": [1, 1, 1], "trigger": true },
      "behaviours": [ "TriggerCounter" ] },
    { "name": "b", "position": [-5000.5, -3000.5], "collider": { "size": [1, 1, 1] } },
    { "name": "c", "rotation": [0, 0, 90], "collider": { "size": [30, 1, 1], "trigger": true },
      "behaviours": [ "TriggerCounter" ] },
    { "name": "d", "position": [0, 14.8], "collider": { "size": [1, 1, 1] } } ]})");
  Frames(3);
  EXPECT_EQ(g_counts["a<-b"].enter, 1);
  EXPECT_EQ(g_counts["c<-d"].enter, 1);
}

// The broad phase keeps exactly the pairs a test of every pair would find, in
// scene order: a stage's few boxes and a world of many, in rows as well as
// columns, with turned, touching, huge and 2D boxes among them.
TEST_F(Triggers3D, BroadPhaseFindsWhatTestingEveryPairFinds) {
  for (int count : {12, 40, 300, 1200}) {
    nlohmann::json objects = nlohmann::json::array();
    uint32_t seed = 12345u + static_cast<uint32_t>(count);
    auto next = [&](float lo, float hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const float side = std::sqrt(static_cast<float>(count)) * 1.5f;
    for (int i = 0; i < count; ++i) {
      // Every 17th box is huge, every 13th 2D; many sit on whole numbers so edges touch.
      const float size = i % 17 == 0 ? next(5, 40) : next(0.2f, 2.5f);
      nlohmann::json o = {{"name", "o" + std::to_string(i)},
                          {"position", {std::round(next(-side, side)), i % 3 ? next(-side, side) : std::round(next(-side, side))}},
                          {"collider", {{"size", {size, i % 5 ? size : 1.0f, 1}}, {"trigger", i % 3 == 0}}},
                          {"behaviours", {"TriggerCounter"}}};
      if (i % 13 == 0) o["collider"]["kind"] = "2d";
      if (i % 4 == 0) o["rotation"] = {0, 0, next(0, 360)};
      objects.push_back(o);
    }
    g_enters.clear();
    Start(nlohmann::json{{"objects", objects}}.dump());
    Frames(1);
    std::vector<const Object*> live;
    host->world().Each([&](Object& o) { live.push_back(&o); });
    size_t expected = 0;
    std::vector<std::string> enters;
    for (size_t i = 0; i < live.size(); ++i)
      for (size_t j = i + 1; j < live.size(); ++j) {
        const BoxCollider &a = *live[i]->collider, &b = *live[j]->collider;
        if ((!a.trigger && !b.trigger) || a.is2D != b.is2D) continue;
        const Box ba = WorldBox(host->world(), *live[i]), bb = WorldBox(host->world(), *live[j]);
        if (!(a.is2D ? Overlap2D(ba, bb) : Overlap3D(ba, bb))) continue;
        ++expected;
        if (a.is2D) continue;
        enters.push_back(live[i]->name + "<-" + live[j]->name);
        enters.push_back(live[j]->name + "<-" + live[i]->name);
      }
    EXPECT_GT(expected, 0u) << count << " boxes";
    EXPECT_EQ(host->triggers().PairCount(), expected) << count << " boxes";
    EXPECT_EQ(g_enters, enters) << count << " boxes";
  }
}

// Step after step a few boxes move (into, along and out of others, one onto
// another's very place, some onto whole numbers so edges touch) while the rest
// stay: the touching pairs are always those a test of every pair finds, for a
// stage's few boxes and for tens of them.
TEST_F(Triggers3D, PairsFollowTheBoxesThatMoveWhileTheRestStay) {
  for (int count : {12, 48}) {
    nlohmann::json objects = nlohmann::json::array();
    Random next{777u + static_cast<uint32_t>(count)};
    const float side = std::sqrt(static_cast<float>(count)) * 1.2f;
    for (int i = 0; i < count; ++i)
      objects.push_back({{"name", "o" + std::to_string(i)},
                         {"position", {std::round(next(-side, side)), next(-side, side)}},
                         {"rotation", {0, 0, i % 4 == 0 ? next(0, 90) : 0}},
                         {"collider", {{"size", {next(0.5f, 2.5f), next(0.5f, 2.5f), 1}}, {"trigger", i % 3 == 0}}},
                         {"behaviours", {"TriggerCounter"}}});
    g_counts.clear();
    Start(nlohmann::json{{"objects", objects}}.dump());
    std::vector<Object*> all;
    host->world().Each([&](Object& o) { all.push_back(&o); });
    for (int step = 0; step < 40; ++step) {
      const int moving = 1 + step % 3;
      for (int k = 0; k < moving; ++k) {
        Object& o = *all[static_cast<size_t>(next(0, static_cast<float>(count) - 0.01f))];
        if (step % 7 == 6)
          o.SetLocalPosition(all[static_cast<size_t>(step) % all.size()]->localPosition());
        else
          o.SetLocalPosition({std::round(next(-side, side)), next(-side, side), 0});
      }
      Frames(2);
      const auto expected = TouchingPairs(all);
      std::set<std::pair<std::string, std::string>> heard, expectedByName;
      for (const auto& [key, c] : g_counts) {
        const size_t at = key.find("<-");
        const std::string self = key.substr(0, at), other = key.substr(at + 2);
        if (self < other && c.enter > c.exit) heard.insert({self, other});
      }
      for (const auto& [i, j] : expected) {
        const std::string &a = all[i]->name, &b = all[j]->name;
        expectedByName.insert(a < b ? std::pair{a, b} : std::pair{b, a});
      }
      ASSERT_EQ(heard, expectedByName) << count << " boxes, step " << step;
      ASSERT_EQ(host->triggers().PairCount(), expected.size()) << count << " boxes, step " << step;
    }
  }
}

// Events go out pair by pair in scene order, whatever the boxes' places.
TEST_F(Triggers3D, PairsEnterInSceneOrder) {
  g_enters.clear();
  Start(R"({ "objects": [
    { "name": "c", "position": [0.6, 0.4], "collider": { "size": [1, 1, 1], "trigger": true },
      "behaviours": [ "TriggerCounter" ] },
    { "name": "a", "position": [0.3, 0], "collider": { "size": [1, 1, 1], "trigger": true },
      "behaviours": [ "TriggerCounter" ] },
    { "name": "b", "position": [0, 0.2], "collider": { "size": [1, 1, 1], "trigger": true },
      "behaviours": [ "TriggerCounter" ] } ]})");
  Frames(2);
  EXPECT_EQ(g_enters, (std::vector<std::string>{"c<-a", "a<-c", "c<-b", "b<-c", "a<-b", "b<-a"}));
}

}  // namespace

// Boxes that stay put keep their pairs from step to step, but a collider that
// changes what it is (trigger or solid, 3D or 2D) without moving is met again.
TEST_F(Triggers3D, AnUnmovedBoxThatChangesItsKindIsMetAgain) {
  struct Row {
    const char* name;
    std::function<void(BoxCollider&)> change, undo;
  };
  const Row rows[] = {
      {"trigger made solid", [](BoxCollider& c) { c.trigger = false; }, [](BoxCollider& c) { c.trigger = true; }},
      {"3D made 2D", [](BoxCollider& c) { c.is2D = true; }, [](BoxCollider& c) { c.is2D = false; }},
  };
  for (const Row& r : rows) {
    g_counts.clear();
    Start(Pair(kTrigger, kSolid));
    Frames(10);
    ASSERT_EQ(AB().enter, 1) << r.name;
    r.change(*Obj("a").collider);
    Frames(10);
    const Counts apart = AB();
    EXPECT_EQ(apart.exit, 1) << r.name;
    r.undo(*Obj("a").collider);
    Frames(10);
    EXPECT_EQ(AB().enter, 2) << r.name;
    EXPECT_GT(AB().stay, apart.stay) << r.name;
  }
}

// Step after step, boxes drift and a few are switched off and on again: every
// enter, stay and exit is what comparing each step's touching pairs with the
// last step's gives, for a stage's few boxes and for a world of many.
TEST_F(Triggers3D, EventsFollowTheTouchingPairsFromStepToStep) {
  for (int count : {10, 150}) {
    nlohmann::json objects = nlohmann::json::array();
    Random next{777u + static_cast<uint32_t>(count)};
    const float side = std::sqrt(static_cast<float>(count)) * 0.8f;
    for (int i = 0; i < count; ++i)
      objects.push_back({{"name", "o" + std::to_string(i)},
                         {"position", {next(-side, side), next(-side, side)}},
                         {"collider", {{"size", {1, 1, 1}}, {"trigger", i % 3 == 0}}},
                         {"behaviours", {"TriggerCounter"}}});
    g_counts.clear();
    Start(nlohmann::json{{"objects", objects}}.dump());
    std::vector<Object*> boxes;
    host->world().Each([&](Object& o) { boxes.push_back(&o); });
    auto live = [](const Object* o) { return o->collider->enabled; };
    std::map<std::string, Counts> expected;
    auto both = [&](std::pair<size_t, size_t> p, int Counts::*field) {
      ++(expected[boxes[p.first]->name + "<-" + boxes[p.second]->name].*field);
      ++(expected[boxes[p.second]->name + "<-" + boxes[p.first]->name].*field);
    };
    std::set<std::pair<size_t, size_t>> before;
    for (int step = 0; step < 40; ++step) {
      // A third of the boxes drift; now and then one is switched off or on.
      for (size_t i = 0; i < boxes.size(); i += 3)
        boxes[i]->SetLocalPosition(boxes[i]->localPosition() + Vec3{next(-0.4f, 0.4f), next(-0.4f, 0.4f), 0});
      if (step % 7 == 3) {
        BoxCollider& c = *boxes[static_cast<size_t>(next(0, static_cast<float>(count)))]->collider;
        c.enabled = !c.enabled;
      }
      Frames(1);
      const auto now = TouchingPairs(boxes);
      for (auto p : before)
        if (!now.count(p) && live(boxes[p.first]) && live(boxes[p.second])) both(p, &Counts::exit);
      for (auto p : now) both(p, before.count(p) ? &Counts::stay : &Counts::enter);
      before = now;
      std::map<std::string, Counts> got;
      for (auto& [k, c] : g_counts)
        if (!(c == Counts{})) got[k] = c;
      ASSERT_EQ(got, expected) << count << " boxes, step " << step;
    }
    EXPECT_GT(expected.size(), 0u) << count << " boxes";
  }
}

// A pile of boxes far past any stage (all at one place): a few steps run with
// at most the limit's pairs, the same ones each step, and one diagnostic per
// scene load naming the scene and some of the boxes. Non-triggers never pair.
// A pile away from where the grid begins keeps pairs as well, whichever of
// its cells the search reaches first.
TEST_F(Triggers3D, AStackOfTwentyThousandBoxesIsBoundedWithOneDiagnosticPerLoad) {
  struct Row {
    const char* name;
    bool trigger, offCorner;
  };
  for (Row r : {Row{"triggers", true, false}, Row{"triggers off the corner", true, true},
                Row{"non-triggers", false, false}}) {
    nlohmann::json objects = nlohmann::json::array();
    if (r.offCorner)
      objects.push_back({{"name", "corner"}, {"position", {-9.5, -7.5}}, {"collider", {{"size", {1, 1, 1}}}}});
    for (int i = 0; i < 20000; ++i) {
      nlohmann::json o = {{"name", "o" + std::to_string(i)}, {"collider", {{"size", {1, 1, 1}}, {"trigger", r.trigger}}}};
      if (i == 0) o["behaviours"] = {"TriggerCounter"};  // one listener keeps the test quick
      objects.push_back(o);
    }
    g_counts.clear();
    diags.clear();
    Start(nlohmann::json{{"objects", objects}}.dump());
    Frames(4);
    if (!r.trigger) {
      EXPECT_EQ(host->triggers().PairCount(), 0u) << r.name;
      EXPECT_TRUE(diags.empty()) << r.name;
      continue;
    }
    EXPECT_GT(host->triggers().PairCount(), 0u) << r.name;
    EXPECT_LE(host->triggers().PairCount(), Triggers::kMaxPairs) << r.name;
    ASSERT_EQ(diags.size(), 1u) << r.name;
    EXPECT_EQ(host->diagCount(), 1u) << "said once, not once a step";
    EXPECT_NE(diags[0].find("scene0.json"), std::string::npos) << diags[0];
    EXPECT_NE(diags[0].find("\"o"), std::string::npos) << diags[0];
    // The pairs kept are kept every step: each box that met o0 stays, none leaves.
    EXPECT_FALSE(g_counts.empty()) << r.name;
    for (const auto& [key, c] : g_counts) EXPECT_EQ(c, (Counts{1, 3, 0, 0})) << r.name << ": " << key;
    host->LoadNow(0);
    Frames(2);
    EXPECT_EQ(host->diagCount(), 2u) << "said again for a second load of the pile";
  }
}
