// The recorder: what it writes is a playtest that replays the session it saw,
// frame for frame, and the file holds every frame as soon as it has run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/playtest/playtest.h"
#include "host/playtest/recorder.h"
#include "host_fixture.h"

using namespace host;
using hosttest::HostTest;
using hosttest::kCamera;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Scene() {
  return std::string(R"({ "objects": [ )") + kCamera + R"(,
    { "name": "box", "position": [-4, 0], "collider": { "size": [1, 1, 1] } } ]})";
}

class Recording : public HostTest {};

// Frame times no decimal writes short (1/7, 1/144) come back the same
// floats: the replay's clock ends where the recording's did, to the bit.
TEST_F(Recording, ReplaysItsFramesExactly) {
  const std::string path = (hosttest::ScratchDir() / "session.play").string();
  Start(Scene());
  Recorder rec;
  ASSERT_TRUE(rec.Open(path));
  rec.Header({7, {1280, 720}, "", false, {{"parental-gate", "off"}}, 0});
  const float dts[] = {1 / 60.0f, 1 / 60.0f, 1 / 144.0f, 0.1f, 1 / 7.0f, 1 / 7.0f, 1 / 7.0f, 1 / 60.0f};
  for (float dt : dts) {
    host->Frame(dt);
    rec.Frame(dt, *host);
  }
  const Vec3 box = host->WorldToScreen({-4, 0, 0});
  rec.Down({box.x, box.y}, *host, host->pointer().HitTest(host->world(), host->View(), {box.x, box.y}));
  host->pointer().Press({box.x, box.y});
  host->Frame(0.02f);
  rec.Frame(0.02f, *host);
  rec.Up();
  host->pointer().Release();
  host->Frame(0.02f);
  rec.Frame(0.02f, *host);
  rec.Key("tab");
  host->PressKey("tab");
  host->Frame(0.02f);
  rec.Frame(0.02f, *host);
  const double time = host->time();
  const uint64_t frames = host->frame();
  // Read while the recorder is still open: what a killed window leaves.
  const std::string text = Read(path);
  EXPECT_NE(text.find("\nstep 0.142857149        3\n"), std::string::npos) << text;  // three alike, one line
  EXPECT_NE(text.find("\ndown "), std::string::npos) << text;
  EXPECT_NE(text.find(" \"box\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nkey-down tab\n"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');

  std::vector<PlaytestLine> lines;
  std::string err;
  ASSERT_TRUE(ParsePlaytest(text, lines, err)) << err;
  const PlaytestHeader hd = ReadPlaytestHeader(lines);
  EXPECT_EQ(hd.seed, 7u);
  EXPECT_EQ(hd.lang, "en");
  ASSERT_EQ(hd.settings.size(), 1u);
  Make({Scene()});
  host->LoadNow(Playtest::InitialScene(lines, 5));
  Playtest pt(*host, "session.play", hosttest::kDt60);
  const PlaytestResult r = pt.Run(lines);
  EXPECT_TRUE(r.passed) << r.message;
  EXPECT_EQ(host->frame(), frames);
  EXPECT_EQ(host->time(), time);
  EXPECT_EQ(host->keysNow(), std::vector<std::string>{"tab"});  // the last frame's recorded key
}

// The step being counted is rewritten in place: after every frame the file
// holds all of them, and nothing after its last newline.
TEST_F(Recording, EveryFrameIsInTheFileOnceItHasRun) {
  const std::string path = (hosttest::ScratchDir() / "session.play").string();
  Start(Scene());
  Recorder rec;
  ASSERT_TRUE(rec.Open(path));
  rec.Header({1, {1280, 720}, "de", true, {}, 0});
  for (int n = 1; n <= 12; ++n) {
    host->Frame(0.02f);
    rec.Frame(0.02f, *host);
    const std::string text = Read(path);
    char want[64];
    std::snprintf(want, sizeof want, "\nstep 0.0199999996 %8d\n", n);
    ASSERT_NE(text.find(want), std::string::npos) << "after frame " << n << ":\n" << text;
    ASSERT_EQ(text.back(), '\n');
  }
  rec.Size({1024, 768});
  rec.Size({1024, 768});  // no change, no line
  rec.Mute(false);
  rec.Back();
  rec.Frame(0.02f, *host);
  const std::string text = Read(path);
  EXPECT_NE(text.find("\nlang de\nmute on\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 0.0199999996       12\nsize 1024x768\nmute off\nkey-back\nstep 0.0199999996        1\n"), std::string::npos)
      << text;
}

TEST_F(Recording, AnUnwritableFileIsSaidAtOnce) {
  Recorder rec;
  EXPECT_FALSE(rec.Open("/nonexistent/folder/session.play"));
  EXPECT_FALSE(rec.on());
}

}  // namespace
