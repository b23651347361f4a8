// The grown-ups' gate in front of the store links: only the right sum opens
// the link; a wrong digit, the close button and the back key open nothing;
// nothing behind the gate can be tapped while it is up.
#include <string>

#include "game/shell/GameManager.h"
#include "game/shell/ParentalGate.h"
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;

const std::string kStore = "market://details?id=com.example.brickling";

void ToMenu(Game& run) {
  run.h().LoadNow(0);
  ASSERT_TRUE(run.Until([] { return GameManager::Instance()->exit; }, 10));
}

// The sum on the panel, worked out as a grown-up would.
std::string Answer() {
  const std::string q = host::Find("GateQuestion").text->text;  // "27 + 49 = ?"
  const size_t plus = q.find(" + "), eq = q.find(" = ");
  return std::to_string(std::stoi(q.substr(0, plus)) + std::stoi(q.substr(plus + 3, eq - plus - 3)));
}
bool GateUp() { return host::TryFind("ParentalGate") && host::IsActive("ParentalGate"); }
// A digit that does not start the answer.
int WrongFirstDigit(const std::string& answer) { return (answer[0] - '0' + 1) % 10; }

TEST(ParentalGate, OnlyTheRightSumOpensTheLink) {
  struct Case {
    const char* name;
    std::function<void(Game&, const std::string& answer)> act;
    bool opens;
  };
  const Case cases[] = {
      {"right answer", [](Game& r, const std::string& a) { for (char c : a) r.Tap(std::string("GateKey") + c); }, true},
      {"wrong first digit",
       [](Game& r, const std::string& a) { r.Tap("GateKey" + std::to_string(WrongFirstDigit(a))); }, false},
      {"right then wrong digit",
       [](Game& r, const std::string& a) {
         r.Tap(std::string("GateKey") + a[0]);
         r.Tap("GateKey" + std::to_string((a[1] - '0' + 1) % 10));
       },
       false},
      {"close button", [](Game& r, const std::string&) { r.Tap("GateClose"); }, false},
      {"back key", [](Game& r, const std::string&) { r.Back(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game run;
    ToMenu(run);
    run.Tap("rate");
    ASSERT_TRUE(GateUp());
    EXPECT_TRUE(run.Urls().empty()) << "the tap on rate alone opens nothing";
    const std::string answer = Answer();
    ASSERT_EQ(answer.size(), 2u);
    c.act(run, answer);
    EXPECT_FALSE(GateUp()) << "every ending closes the gate";
    EXPECT_EQ(run.Urls(), c.opens ? std::vector<std::string>{kStore} : std::vector<std::string>{});
    EXPECT_TRUE(run.diags.empty()) << run.diags.front();
  }
}

TEST(ParentalGate, NothingBehindItCanBeTappedAndBackDoesNotReachTheMenu) {
  Game run;
  ToMenu(run);
  run.Tap("rate");
  ASSERT_TRUE(GateUp());
  // "play" lies under the gate's shade; its tap must not load the next scene.
  run.Tap("play");
  run.Frames(2);
  EXPECT_EQ(run.h().sceneIndex(), 0);
  // The back key closes the gate; it does not also open the exit dialog.
  const float dialogX = host::GetPosition("pop").x;
  run.Back();
  run.Seconds(1.6);
  EXPECT_FALSE(GateUp());
  EXPECT_FLOAT_EQ(host::GetPosition("pop").x, dialogX);
  // With the gate gone, the menu is the child's again.
  run.Tap("play");
  EXPECT_EQ(run.h().sceneIndex(), 1);
}

TEST(ParentalGate, TheQuestionComesFromTheSeededGeneratorAndMovesWithTheCamera) {
  std::string first, again;
  for (std::string* q : {&first, &again}) {
    Game run;
    ToMenu(run);
    run.Tap("rate");
    *q = host::Find("GateQuestion").text->text;
  }
  EXPECT_EQ(first, again);
  // In a stage whose camera has moved, the gate opens over the view.
  Game run;
  run.h().LoadNow(13);
  run.Frames(1);
  host::SetPosition("LumoCamera", {3, -1, -10});
  ParentalGate::Open(kStore);
  const host::Vec3 at = host::GetPosition("ParentalGate");
  EXPECT_FLOAT_EQ(at.x, 3);
  EXPECT_FLOAT_EQ(at.y, -1);
  EXPECT_TRUE(run.h().InView(host::GetPosition("GateKey0")));
  EXPECT_TRUE(run.h().InView(host::GetPosition("GateClose")));
}

TEST(ParentalGate, SwitchedOffTheLinkOpensAtOnce) {
  Game run;
  run.h().SetSetting("parental-gate", "off");
  ToMenu(run);
  run.Tap("rate");
  EXPECT_FALSE(host::TryFind("ParentalGate"));
  EXPECT_EQ(run.Urls(), std::vector<std::string>{kStore});
}

}  // namespace

namespace {

// The menu's sound switch mutes everything and back; sounds still play.
TEST(MuteSwitch, TheSpeakerMutesAndUnmutesAndSoundsStillPlay) {
  Game run;
  run.h().LoadNow(0);
  run.Frames(2);
  ASSERT_FALSE(host::IsMuted());
  EXPECT_TRUE(host::IsSoundPlaying("bgsound"));
  EXPECT_EQ(host::Find("mute").sprite->picture, "speaker_on");
  run.Tap("mute");
  EXPECT_TRUE(host::IsMuted());
  EXPECT_TRUE(host::IsSoundPlaying("bgsound")) << "muting changes the volume only";
  EXPECT_EQ(host::Find("mute").sprite->picture, "speaker_off");
  run.Tap("mute");
  EXPECT_FALSE(host::IsMuted());
  EXPECT_EQ(host::Find("mute").sprite->picture, "speaker_on");
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

}  // namespace
