// Input a new user or a broken file can throw at the host: values nested past
// any stack, names holding control characters, a missing object touched every
// frame, and a scene far bigger than the game's own.
#include <algorithm>
#include <chrono>

#include "host/playtest/playtest.h"
#include "host/scene/loader.h"
#include "tests/host/host_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRICKLING_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRICKLING_SLOW_BUILD 1
#endif
#endif

namespace {

#ifdef BRICKLING_SLOW_BUILD
constexpr double kSlowdown = 10;
#else
constexpr double kSlowdown = 1;
#endif

using namespace host;
using hosttest::HostTest;

// Names from files must not reach a terminal raw: no newline, no escape.
bool HasControl(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Each case puts DEEP, a value nested 300,000 levels, somewhere a reader copies
// or walks it.
TEST(HostileScene, ValuesNestedPastTheStackAreOneErrorNotACrash) {
  struct Case {
    const char* where;
    const char* doc;
  } cases[] = {
      {"a behaviour's kind", R"({ "objects": [ { "name": "a", "behaviours": [ { "kind": DEEP } ] } ] })"},
      {"a behaviour's field", R"({ "objects": [ { "name": "a", "behaviours": [ { "kind": "X", "fields": { "f": DEEP } } ] } ] })"},
      {"an animator's keys", R"({ "objects": [ { "name": "a", "animator": { "states": { "s": { "length": 1,
          "tracks": [ { "path": "", "property": "x", "keys": DEEP } ] } } } } ] })"},
      {"a sprite's colour", R"({ "objects": [ { "name": "a", "sprite": { "color": DEEP } } ] })"},
      {"the note", R"({ "note": DEEP, "objects": [] })"},
  };
  const int depth = 300000;
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  for (const Case& c : cases) {
    std::string doc = c.doc;
    doc.replace(doc.find("DEEP"), 4, deep);
    World w;
    try {
      LoadScene(w, nlohmann::json::parse(doc), "deep.json");
      ADD_FAILURE() << c.where << ": loaded";
    } catch (const SceneError& e) {
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind("deep.json: /", 0), 0u) << c.where << ": " << msg.substr(0, 200);
      EXPECT_NE(msg.find("nested deeper"), std::string::npos) << c.where << ": " << msg.substr(0, 200);
      EXPECT_LT(msg.size(), 4000u) << c.where;
    }
    EXPECT_EQ(w.Count(), 0u) << c.where;
  }
}

TEST(HostileScene, NamesInLoaderErrorsAreQuotedWithControlsEscaped) {
  struct Case {
    const char* what;
    const char* doc;
    const char* shown;  // how the bad name must appear
  } cases[] = {
      {"unknown kind", R"({ "objects": [ { "name": "a", "behaviours": [ "evil\n\u001b[31mred" ] } ] })",
       R"("evil\n\x1b[31mred")"},
      {"unknown key", R"({ "objects": [ { "name": "a", "posi\ntion": 1 } ] })", R"("posi\ntion")"},
      {"asset path", R"({ "objects": [ { "name": "a", "sprite": { "picture": "../x\ty" } } ] })", R"("../x\ty")"},
  };
  for (const Case& c : cases) {
    World w;
    try {
      LoadScene(w, nlohmann::json::parse(c.doc), "names.json");
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const SceneError& e) {
      const std::string msg = e.what();
      EXPECT_FALSE(HasControl(msg)) << c.what << ": " << msg;
      EXPECT_NE(msg.find(c.shown), std::string::npos) << c.what << ": " << msg;
    }
  }
}

// Found by the playtest fuzzer: a leading start with a number no int holds.
TEST(HostilePlaytest, ALeadingStartOutOfRangeFallsBackToTheDefaultScene) {
  for (const char* script : {"start 1e300", "start 0190923E271", "start -1", "start 2.5", "start nan"}) {
    std::vector<PlaytestLine> lines;
    std::string err;
    ASSERT_TRUE(ParsePlaytest(script, lines, err)) << err;
    EXPECT_EQ(Playtest::InitialScene(lines, 7), 7) << script;
  }
}

class Toucher : public Behaviour {
 public:
  std::string target = "nothere";
  void Update() override { SetActive(target, true); }
};
Register<Toucher> toucherReg("HostileToucher",
                             [](KindBuilder<Toucher>& k) { k.Field("target", &Toucher::target); });

class Hostile : public HostTest {};

TEST_F(Hostile, AMissingObjectTouchedEveryFrameIsReportedOncePerSiteWithACount) {
  Start(R"({ "objects": [
    { "name": "a", "behaviours": [ "HostileToucher" ] },
    { "name": "b", "behaviours": [ { "kind": "HostileToucher", "fields": { "target": "gone" } } ] } ] })");
  Frames(100);
  ASSERT_EQ(diags.size(), 2u) << (diags.empty() ? "" : diags[0]);
  EXPECT_NE(diags[0].find("\"nothere\""), std::string::npos) << diags[0];
  EXPECT_NE(diags[1].find("\"gone\""), std::string::npos) << diags[1];
  EXPECT_EQ(host->diagCount(), 200u);
  const std::vector<std::string> summary = host->RepeatedDiagnostics();
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_NE(summary[0].find("99 more times"), std::string::npos) << summary[0];
  EXPECT_NE(summary[0].find("\"nothere\""), std::string::npos) << summary[0];
}

TEST_F(Hostile, NamesInDiagnosticsAreEscaped) {
  Start(R"({ "objects": [ { "name": "a", "behaviours": [ { "kind": "HostileToucher",
    "fields": { "target": "x\n\u001b[2Jy" } } ] } ] })");
  Frames(1);
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_FALSE(HasControl(diags[0])) << diags[0];
  EXPECT_NE(diags[0].find(R"("x\n\x1b[2Jy")"), std::string::npos) << diags[0];

}

// Far more objects than any stage, many of them colliders and triggers and
// many with calls due in the same frame: it loads and plays at a steady pace.
class Pinger : public Behaviour {
 public:
  void Start() override { Schedule("Ping", 0.5f); }
  void Ping() { Schedule("Ping", 0.5f); }
};
Register<Pinger> pingerReg("HostilePinger", [](KindBuilder<Pinger>& k) { k.Method("Ping", &Pinger::Ping); });

TEST_F(Hostile, TenThousandObjectsLoadAndPlayWithoutAStall) {
  std::string doc = R"({ "objects": [ )" + std::string(hosttest::kCamera);
  for (int i = 0; i < 10000; ++i) {
    const float x = static_cast<float>(i % 100) * 0.3f - 15, y = static_cast<float>(i / 100) * 0.2f - 10;
    doc += R"(, { "name": "o)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(], "collider": { "size": [0.25, 0.25, 1])" + (i % 10 == 0 ? ", \"trigger\": true" : "") +
           " }" + (i % 2 == 0 ? R"(, "behaviours": [ "HostilePinger" ])" : "") + " }";
  }
  doc += " ] }";
  const auto t0 = std::chrono::steady_clock::now();
  Start(doc);
  double worst = 0;
  for (int f = 0; f < 120; ++f) {
    const auto f0 = std::chrono::steady_clock::now();
    host->Frame(hosttest::kDt60);
    worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - f0).count());
  }
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_TRUE(diags.empty()) << diags[0];
  // Generous for a busy machine; the pairwise host took half a second a frame
  // and 40 s in all here. A sanitizer build runs some ten times slower.
  EXPECT_LT(worst, 0.25 * kSlowdown) << "slowest frame, seconds";
  EXPECT_LT(total, 5.0 * kSlowdown) << "load and two seconds of play, seconds";
}

}  // namespace
