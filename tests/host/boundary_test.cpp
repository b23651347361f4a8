// The failure boundary: a callback that reaches for a missing object or part
// ends there with one diagnostic line; the callbacks after it still run and
// the game goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/core/boundary.h"
#include "host_fixture.h"

using namespace host;
using hosttest::HostTest;
using hosttest::kCamera;

namespace {

// Two of these sit on `box`: the first (fail = true) breaks in the callback
// named by `where`, the second only logs that it got there.
class Breaker : public Behaviour {
 public:
  enum Where { Awake_, Start_, Update_, Scheduled, TweenDone, AnimEvent, Button, PointerDown, TriggerEnter,
               MissingPart, UnknownMethod, Tick };
  Where where = Update_;
  bool fail = false;
  std::string label;

  void Awake() override { At(Awake_); }
  void Start() override {
    At(Start_);
    if (where == Scheduled) Schedule("Hit", 0.05f);
    // Two kinds, so that the second tween does not replace the first.
    if (where == TweenDone && fail) Move(object(), {.x = 1}, {.t = 0.05f, .then = "Hit"});
    if (where == TweenDone && !fail) Scale(object(), {.x = 2}, {.t = 0.05f, .then = "Hit"});
  }
  void Update() override {
    if (where == Tick) Log(label + " tick");
    if (updates++ == 0) At(Update_);
    if (updates == 1 && where == MissingPart) Break([&] { SetText(object(), "no text part here"); });
    if (updates == 1 && where == UnknownMethod) Break([&] { Call("NoSuchMethod"); });
  }
  void OnPointerDown() override { At(PointerDown); }
  void OnTriggerEnter(Object&) override { At(TriggerEnter); }
  void Hit() { At(where); }  // the scheduled call, tween completion, animation event, button

 private:
  void At(Where w) {
    if (w != where) return;
    Break([] { Find("ghost"); });
  }
  template <class F>
  void Break(F f) {
    Log(label + " reached");
    if (!fail) return;
    f();
    Log(label + " unreachable");
  }
  int updates = 0;
};
Register<Breaker> reg("Breaker", [](KindBuilder<Breaker>& k) {
  k.EnumField("where", &Breaker::where,
              {"Awake", "Start", "Update", "Scheduled", "TweenDone", "AnimEvent", "Button", "PointerDown",
               "TriggerEnter", "MissingPart", "UnknownMethod", "Tick"})
      .Field("fail", &Breaker::fail)
      .Field("label", &Breaker::label)
      .Method("Hit", &Breaker::Hit);
});

class Boundary : public HostTest {};

TEST_F(Boundary, MissingThingEndsOnlyItsCallbackWithOneDiagnostic) {
  struct Row {
    const char* where;
    const char* needs;       // what the diagnostic must name
    bool secondRuns;         // the same callback on the next behaviour runs after it
  };
  const Row rows[] = {
      {"Awake", "ghost", true},        {"Start", "ghost", true},       {"Update", "ghost", true},
      {"Scheduled", "ghost", true},    {"TweenDone", "ghost", true},   {"AnimEvent", "ghost", true},
      {"PointerDown", "ghost", true},  {"TriggerEnter", "ghost", true},
      // A button calls the first behaviour that publishes its method, no other.
      {"Button", "ghost", false},
      {"MissingPart", "no text", true}, {"UnknownMethod", "NoSuchMethod", true},
  };
  for (const Row& r : rows) {
    logs.clear();
    diags.clear();
    const std::string w = r.where;
    auto breaker = [&](const char* label, bool fail) {
      return std::string(R"({ "kind": "Breaker", "fields": { "where": ")") + w + R"(", "label": ")" + label +
             R"(", "fail": )" + (fail ? "true" : "false") + "} }";
    };
    std::string box = R"({ "name": "box", "collider": { "size": [2, 2, 1], "trigger": true })";
    if (w == "AnimEvent")
      box += R"(, "animator": { "states": { "s": { "length": 1, "events": [ { "time": 0.1, "method": "Hit" } ] } },
                              "default": "s" })";
    if (w == "Button") box += R"(, "button": { "method": "Hit" })";
    box += R"(, "behaviours": [ )" + breaker("first", true) + "," + breaker("second", false) + "] }";
    Start(std::string(R"({ "objects": [ )") + kCamera + "," + box + R"(,
      { "name": "other", "position": [1.2, 0], "collider": { "size": [1, 1, 1] } },
      { "name": "clock", "position": [6, 0], "behaviours": [ { "kind": "Breaker", "fields": { "where": "Tick", "label": "clock" } } ] }
    ]})");
    if (w == "PointerDown" || w == "Button") Press(0, 0);
    Frames(5);
    if (w == "PointerDown" || w == "Button") Release();
    Frames(20);

    ASSERT_EQ(diags.size(), 1u) << w << (diags.empty() ? "" : ": " + diags.front());
    EXPECT_NE(diags[0].find(r.needs), std::string::npos) << w << ": " << diags[0];
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "first reached"), 1) << w;
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "first unreachable"), 0) << w;
    if (r.secondRuns) {
      EXPECT_EQ(std::count(logs.begin(), logs.end(), "second reached"), 1) << w;
      // ... and after the first, in the same pass.
      auto first = std::find(logs.begin(), logs.end(), "first reached");
      auto second = std::find(logs.begin(), logs.end(), "second reached");
      EXPECT_LT(first, second) << w;
    }
    // The game went on: the clock ticked in every frame.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "clock tick"), 25) << w;
  }
}

TEST_F(Boundary, DiagnosticsAndGameLogStaySeparate) {
  Start(R"({ "objects": [ { "name": "a", "behaviours": [ { "kind": "Breaker", "fields": { "where": "Start", "fail": true, "label": "a" } } ] } ]})");
  host->trace().SetRecord(true);
  Frames(1);
  EXPECT_EQ(logs, (std::vector<std::string>{"a reached"}));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].find("a reached"), std::string::npos);
  // The trace has both, each with its frame and time.
  std::vector<std::string> events;
  for (const auto& j : host->trace().records()) {
    events.push_back(j["event"].get<std::string>());
    EXPECT_TRUE(j.contains("frame") && j.contains("time"));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"log", "diag"}));
}

}  // namespace

// The running slot: the newest host gets api.h's calls and the boundary's
// diagnostics; one that goes gives back what was there, and one that fails
// to start leaves the slot alone.
TEST(RunningSlot, HostsNestAndAFailedStartLeavesNoTrace) {
  Host* const before = Host::TryCurrent();
  {
    Host a(HostConfig{});
    {
      Host b(HostConfig{});
      EXPECT_EQ(Host::TryCurrent(), &b);
      Diag("to b");
      HostConfig missing;
      missing.scenesDir = "/no/such/scenes";
      EXPECT_THROW(Host{missing}, SceneError);
      EXPECT_EQ(Host::TryCurrent(), &b);
      Diag("to b again");
      EXPECT_EQ(b.diagCount(), 2u);
    }
    EXPECT_EQ(Host::TryCurrent(), &a);
    Diag("to a");
    EXPECT_EQ(a.diagCount(), 1u);
  }
  EXPECT_EQ(Host::TryCurrent(), before);
}
