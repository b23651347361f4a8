// The main menu: intro, back key, exit dialog, privacy panel, rate.
#include <algorithm>
#include <functional>

#include "game/shell/PrivacyText.h"
#include "game/shell/mainmenu.h"
#include "game/ads/ad_services.h"
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;

// Looks the component up at each call, so no reference is kept across a scene load that would
// replace it.
mainmenu& Menu() { return host::RequireComponent<mainmenu>("mainmenu", "mainmenu"); }
// Held by the GameManager instance and not by the menu's component, so it can still be read after
// the menu is left, as the play test does on the loading screen.
bool Exit() { return GameManager::Instance()->exit; }

// From start to the end of exit1 (the intro takes 8 s).
void ToMenu(Game& run) {
  run.h().LoadNow(0);
  // A failed ASSERT returns from this helper only; the calling test runs on and may report further
  // failures that follow from this one.
  ASSERT_TRUE(run.Until([] { return Exit(); }, 10));
}

// Asks for one more advert: the video if it can, else the interstitial.
size_t AdRequests(Game& run) { return run.Count("video.show") + run.Count("interstitial.show"); }

struct MenuState {
  const char* name;
  std::function<void(Game&)> reach;
  // The first four are expected before the back key is pressed: the two flags, whether play and
  // rate both take taps, and whether the privacy button does. backOpens says whether the key then
  // brings in the exit dialog.
  bool check, exit, playRate, privacy, backOpens;
};
void PrintTo(const MenuState& s, std::ostream* os) { *os << s.name; }

class FrameMenuBackKey : public ::testing::TestWithParam<MenuState> {};

// The state is checked before the key is pressed, so a reach function that ended up somewhere else
// fails here and not as a puzzling result of the key. The dialog then either slides to the centre,
// locks the three buttons and asks for exactly one advert, or nothing changes.
TEST_P(FrameMenuBackKey, FollowsTheStateTable) {
  const MenuState& s = GetParam();
  Game run;
  s.reach(run);
  EXPECT_EQ(Menu().check, s.check);
  EXPECT_EQ(Exit(), s.exit);
  EXPECT_EQ(run.Interactable("play"), s.playRate);
  EXPECT_EQ(run.Interactable("rate"), s.playRate);
  EXPECT_EQ(run.Interactable("PrivacyPolicies"), s.privacy);

  // The dialog may already be at the centre, as in DialogOpen, so the closed cases compare with
  // where it was and not with a fixed parking place.
  const host::Vec3 popBefore = run.Pos("pop");
  const size_t adsBefore = AdRequests(run);
  run.Back();
  run.Seconds(1.6);
  if (s.backOpens) {
    EXPECT_NEAR(run.Pos("pop").x, 0, 1e-3);
    EXPECT_NEAR(run.Pos("pop").y, 0, 1e-3);
    EXPECT_FALSE(Menu().check);
    EXPECT_FALSE(run.Interactable("play"));
    EXPECT_FALSE(run.Interactable("rate"));
    EXPECT_FALSE(run.Interactable("PrivacyPolicies"));
    EXPECT_EQ(AdRequests(run), adsBefore + 1);
  } else {
    EXPECT_NEAR(run.Pos("pop").x, popBefore.x, 1e-3);
    EXPECT_EQ(AdRequests(run), adsBefore);
    EXPECT_EQ(Menu().check, s.check);
  }
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

// The back key opens the dialog only with check and exit both true, which is the Menu row alone.
// During the intro exit is still false; with the dialog or the panel open exit is true but check
// is false.
const MenuState kStates[] = {
    {"Intro",
     [](Game& r) {
       r.h().LoadNow(0);
       r.Seconds(3);
     },
     true, false, false, true, false},
    {"IntroDoneBeforeExit1",
     [](Game& r) {
       r.h().LoadNow(0);
       r.Frames(1);
       ASSERT_TRUE(r.Until([&] { return r.Interactable("play"); }, 8));
       // exit follows about one second after play unlocks, so 0.9 s ends inside the short gap in
       // which the buttons are live and the back key is not.
       r.Seconds(0.9);
     },
     true, false, true, true, false},
    {"Menu", [](Game& r) { ToMenu(r); }, true, true, true, true, true},
    {"DialogOpen",
     [](Game& r) {
       ToMenu(r);
       r.Back();
       r.Seconds(1.6);
     },
     false, true, false, false, false},
    {"PanelOpen",
     [](Game& r) {
       ToMenu(r);
       r.Tap("PrivacyPolicies");
     },
     false, true, false, false, false},
    // play set exit to false on the way in; the finale's home brings the menu back.
    {"IntroAfterReturnFromFinale",
     [](Game& r) {
       ToMenu(r);
       r.Seconds(0.5);
       r.Tap("play");
       ASSERT_EQ(r.h().sceneIndex(), 1);
       // Jumps from the loading screen straight to the finale, without playing the stages between.
       r.h().LoadNow(13);
       r.Seconds(5.2);
       r.Tap("home");
       // Stops the case if the tap on home did not land; otherwise the rest would look at the
       // finale and not at the menu.
       ASSERT_EQ(r.h().sceneIndex(), 0);
       // As far into the intro as the first row, and with the same expected values: an exit flag
       // left over from the first visit would let the back key through here.
       r.Seconds(3);
     },
     true, false, false, true, false},
};

INSTANTIATE_TEST_SUITE_P(States, FrameMenuBackKey, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameMenu, IntroBringsEverythingInAndUnlocksPlayAfterSevenSeconds) {
  Game run;
  run.h().LoadNow(0);
  run.Frames(1);
  EXPECT_EQ(run.Count("banner.show"), 1u);  // shown by the ads manager's start
  EXPECT_FALSE(run.Interactable("play"));
  // Five tweens of 2.5 + 4 x 1 s after the first step at 0.5 s; each hand-over
  // may cost a frame.
  ASSERT_TRUE(run.Until([&] { return run.Interactable("play"); }, 8));
  // 0.5 + 2.5 + 4 x 1 = 7.0 s is the earliest possible moment. At 60 frames a second five lost
  // frames add about 0.083 s, which still fits under 7.1. The clock is read without a start time
  // taken off, so the load has to be the first thing in the run.
  EXPECT_GE(run.h().time(), 7.0);
  EXPECT_LE(run.h().time(), 7.1);
  EXPECT_TRUE(run.Interactable("rate"));
  EXPECT_EQ(run.Count("banner.show"), 2u);  // step: VisibleBanner

  struct Final {
    const char* name;
    float x, y;
  };
  for (Final f : {Final{"man", 3.58f, -1.75f}, Final{"text", -2.38f, 0.567f}, Final{"horse", -3.38f, -1.9f},
                  Final{"play", 0.314f, -2.634f}, Final{"rate", -3.947f, -0.9022f}}) {
    EXPECT_NEAR(run.Pos(f.name).x, f.x, 1e-3) << f.name;
    EXPECT_NEAR(run.Pos(f.name).y, f.y, 1e-3) << f.name;
  }
  EXPECT_FALSE(Exit());
  // The two waits close in on the moment exit is set: still false 0.95 s after play unlocked, true
  // by 1.05 s.
  run.Seconds(0.95);
  EXPECT_FALSE(Exit());
  run.Seconds(0.1);
  EXPECT_TRUE(Exit());
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

// Whatever the child can tap, when it can tap it, lies inside the view and clear
// of the screen's bottom edge; and the intro's sprites start out of view.
TEST(FrameMenu, TappableThingsAreInsideTheViewWhenLive) {
  Game run;
  run.h().LoadNow(0);
  run.Frames(1);
  host::Vec2 half = run.h().ViewHalfExtents();
  // Takes the collider as a box centred on the object and scales it to get its edges. For play at
  // y = -2.634 the bottom edge stays above -3.9 only if the scaled height is at most 2 x (3.9 -
  // 2.634) = 2.532. The 0.9 minimum applies to the collider's size before scaling. The object must
  // have a collider, since the pointer is used unchecked.
  auto inside = [&](const std::string& name) {
    host::Object& o = run.Obj(name);
    host::Vec3 p = run.Pos(name);
    host::Vec3 size = o.collider->size;
    float sx = o.localScale().x, sy = o.localScale().y;
    bool ok = p.x - size.x * sx / 2 >= -8.0f && p.x + size.x * sx / 2 <= 8.0f && p.y - size.y * sy / 2 >= -3.9f &&
              p.y + size.y * sy / 2 <= 4.3f && size.x >= 0.9f && size.y >= 0.9f;
    return ok;
  };
  for (const char* n : {"man", "text", "horse", "play", "rate"})
    EXPECT_FALSE(run.h().InView(run.Pos(n))) << n << " should wait out of view";
  EXPECT_FALSE(run.h().InView(run.Pos("yes")));
  EXPECT_FALSE(run.h().InView(run.Pos("no")));
  EXPECT_TRUE(inside("PrivacyPolicies"));
  ASSERT_TRUE(run.Until([&] { return run.Interactable("play"); }, 8));
  EXPECT_TRUE(inside("play"));
  EXPECT_TRUE(inside("rate"));
  run.Tap("PrivacyPolicies");
  EXPECT_TRUE(inside("CloseBtn"));
  run.Tap("CloseBtn");
  // Closing the panel is not enough for the back key: exit must be set too, about one second after
  // play unlocked, and 1.1 s covers that.
  run.Seconds(1.1);
  run.Back();
  run.Seconds(1.6);
  EXPECT_TRUE(inside("yes"));
  EXPECT_TRUE(inside("no"));
  // The fixed limit of 8 used by inside() only means something while the real view is wider than
  // that.
  EXPECT_GT(half.x, 8.0f);
}

TEST(FrameMenu, ExitDialogYesQuits) {
  Game run;
  ToMenu(run);
  run.Back();
  run.Seconds(1.6);
  run.Tap("yes");
  EXPECT_TRUE(run.h().quitRequested());
  EXPECT_EQ(run.Records("quit").size(), 1u);
}

TEST(FrameMenu, ExitDialogNoSlidesOutAndBackOpensItAgain) {
  Game run;
  ToMenu(run);
  run.Back();
  run.Seconds(1.6);
  run.Tap("no");
  // Checked straight after the tap, before the 1.6 s for the slide: the menu is live again while
  // the dialog is still on its way out.
  EXPECT_TRUE(Menu().check);
  EXPECT_TRUE(Exit());
  EXPECT_TRUE(run.Interactable("play"));
  EXPECT_TRUE(run.Interactable("rate"));
  EXPECT_TRUE(run.Interactable("PrivacyPolicies"));
  run.Seconds(1.6);
  EXPECT_NEAR(run.Pos("pop").x, 10.6f, 1e-3);
  EXPECT_NEAR(run.Pos("pop").y, 0, 1e-3);
  EXPECT_FALSE(run.h().quitRequested());

  run.Back();
  run.Seconds(1.6);
  EXPECT_NEAR(run.Pos("pop").x, 0, 1e-3);
  EXPECT_FALSE(Menu().check);
  // Two openings and one closing give 2, so the tap on "no" asks for no advert.
  EXPECT_EQ(AdRequests(run), 2u) << "one advert request per opening";
}

struct VideoCase {
  const char* name;
  bool supported, ready;
  const char* op;  // what each opening asks for
};
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class FrameMenuExitAdvert : public ::testing::TestWithParam<VideoCase> {};

TEST_P(FrameMenuExitAdvert, EachOpeningAsksForAVideoElseTheInterstitial) {
  const VideoCase& c = GetParam();
  Game run;
  // Both switches are set before the menu loads, because video support is looked at when the ads
  // manager starts.
  ads::testing::SetVideoSupported(c.supported);
  ads::testing::SetVideoReady(c.ready);
  ToMenu(run);
  for (int opening = 1; opening <= 2; ++opening) {
    run.Back();
    run.Seconds(1.6);
    // The count for the expected kind and the total of both kinds must each equal the number of
    // openings, which leaves zero requests for the other kind.
    EXPECT_EQ(run.Count(c.op), static_cast<size_t>(opening));
    EXPECT_EQ(AdRequests(run), static_cast<size_t>(opening));
    run.Tap("no");
    run.Seconds(1.6);
  }
}

// A video needs both switches on. The last row shows that ready alone does not do: without support
// video.init is never written, and the interstitial is asked for.
const VideoCase kVideoCases[] = {
    {"VideoReady", true, true, "video.show"},
    {"VideoNotReady", true, false, "interstitial.show"},
    {"NoVideoService", false, false, "interstitial.show"},
    {"ReadyButNeverInitialised", false, true, "interstitial.show"},
};
INSTANTIATE_TEST_SUITE_P(Services, FrameMenuExitAdvert, ::testing::ValuesIn(kVideoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameMenu, RateOpensTheStorePage) {
  Game run;
  run.h().SetSetting("parental-gate", "off");  // the direct link, without the grown-ups' gate
  ToMenu(run);
  run.Tap("rate");
  EXPECT_EQ(run.Urls(), std::vector<std::string>{"market://details?id=com.example.brickling"});
}

TEST(FrameMenu, PrivacyPanelDuringTheIntroUnlocksPlayAndRateWhenClosed) {
  Game run;
  run.h().LoadNow(0);
  run.Seconds(1);
  run.Tap("PrivacyPolicies");
  EXPECT_TRUE(host::IsActive("Policy"));
  EXPECT_TRUE(host::IsActive("CloseBtn"));
  EXPECT_FALSE(Menu().check);
  EXPECT_FALSE(run.Interactable("PrivacyPolicies"));
  // A tap on the panel reaches nothing behind it.
  run.Tap("Policy");
  EXPECT_TRUE(host::IsActive("Policy"));

  run.Tap("CloseBtn");
  EXPECT_FALSE(host::IsActive("Policy"));
  EXPECT_FALSE(host::IsActive("CloseBtn"));
  EXPECT_TRUE(Menu().check);
  // Closing the panel makes play and rate take taps whether or not the intro is done, so here
  // Interactable does not mean that the button can be seen.
  EXPECT_TRUE(run.Interactable("play"));
  EXPECT_TRUE(run.Interactable("rate"));
  EXPECT_TRUE(run.Interactable("PrivacyPolicies"));
  EXPECT_FALSE(run.h().InView(run.Pos("play"))) << "the intro has not brought play in yet";
  // The back key still waits for the intro.
  run.Back();
  run.Seconds(1.6);
  // 10.6 is the dialog's parking place, the same x it returns to after "no".
  EXPECT_NEAR(run.Pos("pop").x, 10.6f, 1e-3);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

TEST(FrameMenu, PrivacyNoticeSaysWhatTheGameDoes) {
  Game run;
  run.h().LoadNow(0);
  const std::string& t = run.Obj("PolicyText").text->text;
  // find compares character by character, so a line break or another kind of apostrophe inside a
  // phrase fails even if the wording is the same.
  for (const char* phrase : {"keeps only the grown-ups' settings on this device",
                             "(sound, music volume, help, easy touch, language)", "no progress", "sends nothing",
                             "advertising services", "directed at children",
                             "parent can contact the publisher", "shows no adverts", "only a grown-up"})
    EXPECT_NE(t.find(phrase), std::string::npos) << phrase;
}

// In another language the notice and its title follow the spoken praise; an
// unknown language keeps the English.
TEST(FrameMenu, PrivacyNoticeInTheChildsLanguage) {
  for (const char* lang : {"de", "fr", "es", "it", "pt", "nl", "pl", "tr", "sv", "xx"}) {
    Game run;
    run.h().SetSetting("lang", lang);
    run.h().LoadNow(0);
    host::SetActive("Policy", true);  // as the privacy button opens it
    run.Frames(1);
    // Null for a language without a notice, which "xx" stands for; the ASSERT below keeps the
    // other languages from reading through a null pointer.
    const PrivacyText::Notice* n = PrivacyText::For(lang);
    const std::string& t = run.Obj("PolicyText").text->text;
    if (std::string(lang) == "xx") {
      EXPECT_EQ(n, nullptr);
      EXPECT_NE(t.find("keeps only the grown-ups' settings"), std::string::npos);
      continue;
    }
    ASSERT_NE(n, nullptr) << lang;
    EXPECT_EQ(t, n->text) << lang;
    EXPECT_EQ(run.Obj("PolicyTitle").text->text, n->title) << lang;
    // Three gaps between four paragraphs, each a blank line made of two newlines: 3 x 2 = 6. A
    // single line break inside a paragraph would therefore fail too.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 6) << lang << ": four paragraphs, as in English";
    EXPECT_NE(t.find("Brickling"), std::string::npos) << lang;
  }
}

TEST(FrameMenu, CloudsDriftToTheRightAndStartAgainFromTheLeft) {
  Game run;
  run.h().LoadNow(0);
  const float start = run.Pos("cloud2").x;
  run.Seconds(10);
  // 0.3 units a second for 10 s is 3.0. This holds only while the cloud starts left of x = 3, or
  // it would reach 6 and jump back within the ten seconds.
  EXPECT_NEAR(run.Pos("cloud2").x, start + 3.0f, 0.02f);
  EXPECT_NEAR(run.Pos("cloud2").y, 1.95f, 1e-4);
  // At 0.3 units a second it reaches x = 6, jumps back to -6 and drifts on.
  const double arrive = (6 - start) / 0.3;
  // Ten seconds have already run, so this stops one second after the jump. From a start at x = 0,
  // arrive is 20 s and the wait 11 s, ending at -6 + 0.3 = -5.7; the tolerance of 0.05 allows
  // about a sixth of a second of drift.
  run.Seconds(arrive - 10 + 1);
  EXPECT_NEAR(run.Pos("cloud2").x, -6 + 0.3f * 1, 0.05f);
  EXPECT_TRUE(run.diags.empty()) << run.diags.front();
}

// exit has to be cleared on the way out because it outlives the menu; left true, it would make the
// back key live during the next intro.
TEST(FrameMenu, PlayLeavesForTheLoadingScreenAndClearsExit) {
  Game run;
  ToMenu(run);
  run.Tap("play");
  EXPECT_EQ(run.h().sceneIndex(), 1);
  EXPECT_FALSE(Exit());
}

}  // namespace
