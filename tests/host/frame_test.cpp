// The frame loop: the order of callbacks within a frame, destruction at the end
// of the frame, and schedules that fall silent with their scene or behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_fixture.h"

using namespace host;
using hosttest::HostTest;
using hosttest::kCamera;
using hosttest::kStepDt;

namespace {

std::vector<std::string> g_events;

void Record(const std::string& label, const std::string& what) {
  g_events.push_back(std::to_string(Host::Current().frame()) + " " + label + "." + what);
}

// Records every callback it gets. `act` picks what its first Update does.
class OrderProbe : public Behaviour {
 public:
  enum Act { None, DestroyDoomed, LoadNext, AttachLate, DestroyThenLook, ScheduleAndDestroySelf };
  std::string label;
  Act act = None;

  void Awake() override {
    Record(label, "Awake");
    if (label != "probe") return;
    Schedule("Scheduled", 0);
    Move("probe", {.x = 0}, {.t = 0.01f, .then = "TweenDone"});
  }
  void Start() override { Record(label, "Start"); }
  void Update() override {
    Record(label, "Update");
    if (updates++ > 0) return;
    switch (act) {
      case None: break;
      case DestroyDoomed: DestroyObject("doomed"); break;
      case LoadNext:
        Schedule("Scheduled", 0.5f);
        LoadStage(1);
        break;
      case AttachLate: {
        auto& late = static_cast<OrderProbe&>(AttachComponent(object(), "OrderProbe"));
        late.label = "late";
        break;
      }
      case DestroyThenLook: {
        DestroyObject("doomed");
        // The rest of this handler still sees it.
        Object* d = TryFind("doomed");
        Record(label, d ? "sees doomed" : "lost doomed");
        SetPosition("doomed", {3, 0, 0});
        Record(label, "moved doomed to x=" + std::to_string(static_cast<int>(GetPosition("doomed").x)));
        break;
      }
      case ScheduleAndDestroySelf:
        Schedule("Scheduled", 0);
        DestroyComponent(object(), "OrderProbe");
        break;
    }
  }
  void OnDisable() override { Record(label, "OnDisable"); }
  void OnPointerDown() override { Record(label, "PointerDown"); }
  void OnPointerDrag() override { Record(label, "PointerDrag"); }
  void OnPointerUp() override { Record(label, "PointerUp"); }
  void OnTriggerEnter(Object& o) override { Record(label, "TriggerEnter " + o.name); }
  void OnTriggerStay(Object& o) override { Record(label, "TriggerStay " + o.name); }
  void OnTriggerExit(Object& o) override { Record(label, "TriggerExit " + o.name); }
  void Scheduled() { Record(label, "Scheduled"); }
  void TweenDone() { Record(label, "TweenDone"); }
  void AnimEvent() { Record(label, "AnimEvent"); }

 private:
  int updates = 0;
};

Register<OrderProbe> reg("OrderProbe", [](KindBuilder<OrderProbe>& k) {
  k.Field("label", &OrderProbe::label)
      .EnumField("act", &OrderProbe::act,
                 {"None", "DestroyDoomed", "LoadNext", "AttachLate", "DestroyThenLook", "ScheduleAndDestroySelf"})
      .Method("Scheduled", &OrderProbe::Scheduled)
      .Method("TweenDone", &OrderProbe::TweenDone)
      .Method("AnimEvent", &OrderProbe::AnimEvent);
});

// `probe` overlaps `other` (a trigger pair from the first physics step), has an
// animator whose default state fires an event at 0, and in Awake schedules a
// call and starts a tween that both come due in the first frame.
std::string ProbeScene(const std::string& act) {
  return std::string(R"({ "objects": [ )") + kCamera + R"(,
    { "name": "probe", "position": [0, 0],
      "collider": { "size": [1, 1, 1], "trigger": true },
      "animator": { "states": { "idle": { "length": 1, "events": [ { "time": 0, "method": "AnimEvent" } ] } },
                    "default": "idle" },
      "behaviours": [ { "kind": "OrderProbe", "fields": { "label": "probe", "act": ")" +
         act + R"(" } } ] },
    { "name": "other", "position": [0.5, 0], "collider": { "size": [1, 1, 1] } },
    { "name": "doomed", "behaviours": [ { "kind": "OrderProbe", "fields": { "label": "doomed" } } ] }
  ]})";
}

const char* kNextScene = R"({ "objects": [
  { "name": "next", "behaviours": [ { "kind": "OrderProbe", "fields": { "label": "next" } } ] } ]})";

std::vector<std::string> EventsOfFrame(uint64_t frame) {
  std::vector<std::string> r;
  const std::string prefix = std::to_string(frame) + " ";
  for (const auto& e : g_events)
    if (e.rfind(prefix, 0) == 0) r.push_back(e.substr(prefix.size()));
  return r;
}

class FrameLoop : public HostTest {
 protected:
  void SetUp() override { g_events.clear(); }
};

TEST_F(FrameLoop, OneFrameRunsItsCallbacksInTheDocumentedOrder) {
  Make({ProbeScene("DestroyDoomed"), kNextScene});
  host->LoadNow(0);
  EXPECT_EQ(EventsOfFrame(0), (std::vector<std::string>{"probe.Awake", "doomed.Awake"}));
  g_events.clear();
  Press(-0.3f, 0);  // on probe only
  host->Frame(kStepDt);
  // Start; physics (triggers); pointer; Update; schedules; tween completions;
  // animation events; end-of-frame destruction. `doomed` was marked by probe's
  // Update before its own turn came, so it gets no Update of its own.
  EXPECT_EQ(EventsOfFrame(0), (std::vector<std::string>{
                                  "probe.Start",
                                  "doomed.Start",
                                  "probe.TriggerEnter other",
                                  "probe.PointerDown",
                                  "probe.Update",
                                  "probe.Scheduled",
                                  "probe.TweenDone",
                                  "probe.AnimEvent",
                                  "doomed.OnDisable",
                              }));
  EXPECT_TRUE(diags.empty()) << diags.front();
}

TEST_F(FrameLoop, RequestedLoadComesAfterDestructionAndItsSceneStartsNextFrame) {
  Make({ProbeScene("LoadNext"), kNextScene});
  host->LoadNow(0);
  g_events.clear();
  host->Frame(kStepDt);
  std::vector<std::string> f0 = EventsOfFrame(0);
  ASSERT_GE(f0.size(), 3u);
  // The old scene goes (its live behaviours see the disable), then the new one wakes.
  EXPECT_EQ(std::vector<std::string>(f0.end() - 3, f0.end()),
            (std::vector<std::string>{"probe.OnDisable", "doomed.OnDisable", "next.Awake"}));
  EXPECT_EQ(host->sceneIndex(), 1);
  host->Frame(kStepDt);
  EXPECT_EQ(EventsOfFrame(1), (std::vector<std::string>{"next.Start", "next.Update"}));
  // The call probe scheduled for 0.5 s went with its scene.
  EXPECT_EQ(host->scheduler().Count(), 0u);
  g_events.clear();
  Frames(40);
  for (const auto& e : g_events) EXPECT_EQ(e.find("probe."), std::string::npos) << e;
}

TEST_F(FrameLoop, BehaviourAttachedInAFrameStartsBeforeInputAndTriggersOfTheNext) {
  Make({ProbeScene("AttachLate")});
  host->LoadNow(0);
  Press(-0.3f, 0);
  host->Frame(kStepDt);  // down; probe's Update attaches `late` to probe
  g_events.clear();
  host->Frame(kStepDt);  // pointer held: a drag; the pair stays
  std::vector<std::string> f1 = EventsOfFrame(1);
  auto at = [&](const std::string& e) {
    auto it = std::find(f1.begin(), f1.end(), e);
    EXPECT_NE(it, f1.end()) << "no " << e;
    return it - f1.begin();
  };
  EXPECT_LT(at("late.Start"), at("late.TriggerStay other"));
  EXPECT_LT(at("late.TriggerStay other"), at("late.PointerDrag"));
  EXPECT_LT(at("late.PointerDrag"), at("late.Update"));
  EXPECT_EQ(f1.front(), "late.Start");
}

TEST_F(FrameLoop, DestroyedObjectIsSeenUntilTheHandlerEndsAndGoneNextFrame) {
  Make({ProbeScene("DestroyThenLook")});
  host->LoadNow(0);
  World& w = host->world();
  const ObjectId doomed = Obj("doomed").id();
  const BehaviourId doomedB = Obj("doomed").behaviours().front()->id();
  host->Frame(kStepDt);
  auto f0 = EventsOfFrame(0);
  EXPECT_NE(std::find(f0.begin(), f0.end(), "probe.sees doomed"), f0.end());
  EXPECT_NE(std::find(f0.begin(), f0.end(), "probe.moved doomed to x=3"), f0.end());
  // Gone once the frame is over: by name, by handle, its behaviour too.
  EXPECT_EQ(w.Find("doomed"), nullptr);
  EXPECT_EQ(w.Get(doomed), nullptr);
  EXPECT_EQ(w.Get(doomedB), nullptr);
  // A new object may take the freed slot; the old handles stay stale.
  for (int i = 0; i < 4; ++i) w.Create("filler" + std::to_string(i));
  EXPECT_EQ(w.Get(doomed), nullptr);
  EXPECT_EQ(w.Get(doomedB), nullptr);
  EXPECT_TRUE(diags.empty());
}

TEST_F(FrameLoop, DestroyComponentKeepsTheObjectAndSilencesTheBehaviour) {
  Make({ProbeScene("ScheduleAndDestroySelf")});
  host->LoadNow(0);
  host->Frame(kStepDt);
  // Marked in its Update: neither the call it scheduled from Awake nor the one
  // from that Update runs, though both came due later in the same frame.
  auto f0 = EventsOfFrame(0);
  EXPECT_EQ(std::count(f0.begin(), f0.end(), "probe.Scheduled"), 0);
  EXPECT_EQ(std::count(f0.begin(), f0.end(), "probe.AnimEvent"), 0);
  EXPECT_NE(std::find(f0.begin(), f0.end(), "probe.OnDisable"), f0.end());
  EXPECT_NE(host->world().Find("probe"), nullptr);
  EXPECT_TRUE(Obj("probe").behaviours().empty());
  g_events.clear();
  Frames(30);
  for (const auto& e : g_events) EXPECT_EQ(e.find("probe."), std::string::npos) << e;
}

TEST_F(FrameLoop, BehaviourSwitchedOffInTheSceneFileWakesButIsNotDisabledUntilItWasOn) {
  Start(R"({ "objects": [
    { "name": "o", "behaviours": [ { "kind": "OrderProbe", "fields": { "label": "off" }, "enabled": false } ] } ]})");
  // Awake runs for every behaviour of an active object; the disable callback is
  // for a behaviour that was live, which this one never was.
  EXPECT_EQ(g_events, (std::vector<std::string>{"0 off.Awake"}));
  Frames(3);
  EXPECT_EQ(g_events, (std::vector<std::string>{"0 off.Awake"}));
  GetComponent("o", "OrderProbe")->SetEnabled(true);
  Frames(1);
  GetComponent("o", "OrderProbe")->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"0 off.Awake", "3 off.Start", "3 off.Update", "4 off.OnDisable"}));
}

TEST_F(FrameLoop, DisablingABehaviourOfAnInactiveObjectIsNoSecondDisable) {
  Start(R"({ "objects": [ { "name": "o", "behaviours": [ { "kind": "OrderProbe", "fields": { "label": "p" } } ] } ]})");
  Frames(1);
  g_events.clear();
  Behaviour& b = *GetComponent("o", "OrderProbe");
  SetActive("o", false);
  b.SetEnabled(false);
  SetActive("o", true);
  b.SetEnabled(true);
  b.SetEnabled(false);
  EXPECT_EQ(g_events, (std::vector<std::string>{"1 p.OnDisable", "1 p.OnDisable"}));
  b.SetEnabled(true);
  DestroyObject("o");
  Frames(1);
  EXPECT_EQ(g_events.back(), "1 p.OnDisable");
  EXPECT_EQ(g_events.size(), 3u);
}

// Schedules ------------------------------------------------------------------------

class Ticker : public Behaviour {
 public:
  std::string label;
  float delay = 0.1f;
  void Start() override { Schedule("Tick", delay); }
  void Tick() {
    Log(label + " tick");
    Schedule("Tick", delay);
  }
};
Register<Ticker> tickerReg("Ticker", [](KindBuilder<Ticker>& k) {
  k.Field("label", &Ticker::label).Field("delay", &Ticker::delay).Method("Tick", &Ticker::Tick);
});

TEST_F(FrameLoop, SchedulesRunByDueTimeThenOrderOfScheduling) {
  Start(R"({ "objects": [
    { "name": "a", "behaviours": [ { "kind": "Ticker", "fields": { "label": "a", "delay": 0.1 } } ] },
    { "name": "b", "behaviours": [ { "kind": "Ticker", "fields": { "label": "b", "delay": 0.05 } } ] },
    { "name": "c", "behaviours": [ { "kind": "Ticker", "fields": { "label": "c", "delay": 0.1 } } ] } ]})");
  // 0.125 s frames: every due call of a frame runs in that frame, ordered.
  Frames(1, 0.125f);
  Frames(1, 0.125f);
  EXPECT_EQ(logs, (std::vector<std::string>{"b tick", "a tick", "c tick"}));
}

TEST_F(FrameLoop, SchedulesAreDroppedWhenTheirBehaviourOrObjectIsDestroyed) {
  Start(R"({ "objects": [
    { "name": "a", "behaviours": [ { "kind": "Ticker", "fields": { "label": "a" } } ] },
    { "name": "b", "behaviours": [ { "kind": "Ticker", "fields": { "label": "b" } } ] },
    { "name": "c", "behaviours": [ { "kind": "Ticker", "fields": { "label": "c" } } ] } ]})");
  Frames(10);  // Start has scheduled every tick
  logs.clear();
  DestroyComponent("a", "Ticker");
  DestroyObject("b");
  Frames(30);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "a tick"), 0);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "b tick"), 0);
  EXPECT_GT(std::count(logs.begin(), logs.end(), "c tick"), 3);
  EXPECT_TRUE(diags.empty());
}

TEST_F(FrameLoop, SchedulesOfAnUnloadedSceneAreDroppedButAKeptObjectKeepsItsOwn) {
  Make({R"({ "objects": [
          { "name": "gone", "behaviours": [ { "kind": "Ticker", "fields": { "label": "gone" } } ] },
          { "name": "kept", "persistent": true,
            "behaviours": [ { "kind": "Ticker", "fields": { "label": "kept" } } ] } ]})",
        R"({ "objects": [ { "name": "empty" } ]})"});
  host->LoadNow(0);
  Frames(3);
  LoadStage(1);
  Frames(1);
  ASSERT_EQ(host->sceneIndex(), 1);
  logs.clear();
  Frames(30);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "gone tick"), 0);
  EXPECT_GT(std::count(logs.begin(), logs.end(), "kept tick"), 3);
}

TEST_F(FrameLoop, UnknownScheduledMethodIsADiagnostic) {
  Start(R"({ "objects": [ { "name": "a", "behaviours": [ { "kind": "Ticker" } ] } ]})");
  Behaviour* b = GetComponent("a", "Ticker");
  ASSERT_NE(b, nullptr);
  EXPECT_THROW(b->Schedule("NoSuchMethod", 0), HostError);
}

// A physics step is 0.02 s whatever the frame time: a second of play is 50 steps.
TEST_F(FrameLoop, PhysicsStepsFollowGameTimeNotFrames) {
  struct Row {
    float dt;
    int frames;
  };
  for (Row r : {Row{1.0f / 60, 60}, Row{0.05f, 20}, Row{0.02f, 50}, Row{0.01f, 100}}) {
    g_events.clear();
    Start(ProbeScene("None"));
    Frames(r.frames, r.dt);
    int steps = 0;
    for (const auto& e : g_events)
      if (e.find("probe.Trigger") != std::string::npos) ++steps;
    EXPECT_EQ(steps, 50) << "dt " << r.dt;
  }
}

}  // namespace

// Update ---------------------------------------------------------------------------

// A class may take its Update from a base of its own: the frame must still
// call it, and skips only a class that keeps the empty one.
class CountingBase : public Behaviour {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
class InheritsUpdate : public CountingBase {};
class NoUpdate : public Behaviour {};
Register<InheritsUpdate> inheritsReg("InheritsUpdate");
Register<NoUpdate> noUpdateReg("NoUpdate");

TEST_F(FrameLoop, AnInheritedUpdateRunsAndOnlyTheEmptyOneIsSkipped) {
  EXPECT_TRUE(Kinds::Get().Find("InheritsUpdate")->updates);
  EXPECT_FALSE(Kinds::Get().Find("NoUpdate")->updates);
  Start(R"({ "objects": [
    { "name": "a", "behaviours": [ { "kind": "NoUpdate" }, { "kind": "InheritsUpdate" } ] } ]})");
  Frames(3);
  auto* b = host->world().Find("a")->Find<InheritsUpdate>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->updates, 3);
}

// Sound --------------------------------------------------------------------------

// A destroyed object's sound stops with it, however many frames passed since
// an object last went; the sounds of objects that stay play on.
TEST_F(FrameLoop, ASoundStopsWithItsObjectAndOnlyThen) {
  Start(R"({ "objects": [
    { "name": "a", "audio": { "clip": "hum", "loop": true, "playOnAwake": true } },
    { "name": "b", "audio": { "clip": "hum", "loop": true, "playOnAwake": true } },
    { "name": "c" } ]})");
  const int a = Obj("a").audio->voice, b = Obj("b").audio->voice;
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  DestroyObject("c");
  Frames(5);
  EXPECT_TRUE(host->audio().IsPlaying(a, host->time()));
  DestroyObject("a");
  Frames(1);
  EXPECT_FALSE(host->audio().IsPlaying(a, host->time()));
  EXPECT_TRUE(host->audio().IsPlaying(b, host->time()));
  Frames(30);
  DestroyObject("b");
  Frames(1);
  EXPECT_FALSE(host->audio().IsPlaying(b, host->time()));
}

// Updates run in scene order, an object's behaviours in the order they came,
// whichever object a behaviour is attached to later.
class UpdateOrder : public Behaviour {
 public:
  std::string label;
  void Update() override { g_events.push_back(label); }
};
Register<UpdateOrder> updateOrderReg("UpdateOrder", [](KindBuilder<UpdateOrder>& k) { k.Field("label", &UpdateOrder::label); });

TEST_F(FrameLoop, UpdatesRunInSceneOrderWhereverABehaviourIsAttachedLate) {
  Start(R"({ "objects": [
    { "name": "a", "behaviours": [ { "kind": "UpdateOrder", "fields": { "label": "a1" } } ] },
    { "name": "b" },
    { "name": "c", "behaviours": [ { "kind": "UpdateOrder", "fields": { "label": "c1" } } ] } ]})");
  Frames(1);
  static_cast<UpdateOrder&>(AttachComponent("b", "UpdateOrder")).label = "b1";
  static_cast<UpdateOrder&>(AttachComponent("a", "UpdateOrder")).label = "a2";
  static_cast<UpdateOrder&>(AttachComponent("c", "UpdateOrder")).label = "c2";
  Frames(1);  // they start
  DestroyComponent("a", "UpdateOrder");  // the first of a's goes
  Frames(1);
  g_events.clear();
  Frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a2", "b1", "c1", "c2"}));
}
