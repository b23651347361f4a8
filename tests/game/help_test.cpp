// The help layer over the real scenes: the idle hand comes after 8 s of no
// touch on what can be done now, the spoken line at 16 s, and a touch takes
// the hand away; a tap to place gives the same lines and counters as a drag;
// keys alone play a stage.
#include <string>
#include <vector>

#include "game/help/doable.h"
#include "game/help/grownups.h"
#include "game/stages/fitting/s10_Drag1.h"
#include "game/stages/fitting/s10_Drag2.h"
#include "game/stages/fitting/s6_Drag1.h"
#include "game/stages/fitting/s7_Drag1.h"
#include "host/playtest/playtest.h"
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;

// Runs playtest lines on the game, from the scene of their `start N` if they
// have one, else from where the game is; true if they passed.
::testing::AssertionResult Play(Game& run, const std::string& text) {
  std::vector<host::PlaytestLine> lines;
  std::string error;
  if (!host::ParsePlaytest(text, lines, error)) return ::testing::AssertionFailure() << error;
  host::Playtest play(run.h(), "help_test", run.dt());
  if (std::string e = play.Check(lines); !e.empty()) return ::testing::AssertionFailure() << e;
  if (!lines.empty() && lines.front().words[0] == "start") run.h().LoadNow(host::Playtest::InitialScene(lines, 0));
  const host::PlaytestResult r = play.Run(lines);
  if (!r.passed) return ::testing::AssertionFailure() << r.message;
  return ::testing::AssertionSuccess();
}

// A game with the help layer added to every scene, as the program adds it.
struct HelpGame : Game {
  HelpGame() { h().SetAddOns({"help"}); }
  std::vector<nlohmann::json> Help(const std::string& op, long since) {
    std::vector<nlohmann::json> r;
    for (const auto& j : Records("help", ""))
      if (j.value("op", "") == op && j["frame"].get<long>() >= since) r.push_back(j);
    return r;
  }
};

// A tap in the screen's corner, far from anything to do; the game time of its press.
double TouchNothing(Game& run) {
  const double at = run.h().time();
  run.h().pointer().Press({2, 2});
  run.Frames(1);
  run.h().pointer().Release();
  run.Frames(1);
  return at;
}

struct Moment {
  const char* what;
  const char* play;    // brings the stage to the moment; the idle clock runs from its end
  const char* target;  // the hand's
  const char* place;   // a drag's place; "" for a tap
  size_t legs;         // points on a drag's way: a trowel not yet loaded dips in the bucket first
};

const Moment kMoments[] = {
    {"stage 1, the fire button", "start 2\nwait 1.2", "FireButton", "", 0},
    {"stage 2, the loader's arrow", "start 3\nuntil-visible right 10", "right", "", 0},
    {"stage 3, the truck's arrow", "start 4\nuntil-visible Arrow11 12", "right1", "", 0},
    {"stage 3, the cement bag", "start 4\nuntil-visible Arrow11 12\ntap right1\nuntil-visible Arrow1 8", "cement",
     "mixer", 1},
    {"stage 4, the trowel button", "start 5\nuntil-visible Arrow1 10", "kandi", "", 0},
    {"stage 4, an arriving wall piece",
     "start 5\nuntil-visible Arrow1 10\ntap kandi\nuntil-visible Arrow1 2\npress moving\ndrag Layer1_rest 0.8\n"
     "release\nuntil-log \" Kandi Back at its Position \" 5\nuntil-visible wall1 4\nwait 1",
     "wall1", "wall1a", 1},
    {"stage 5, the first pillar spot", "start 6\nuntil-visible Arrow1 4", "one1", "", 0},
    {"stage 8, the trowel", "start 7\nuntil-visible Arrow1 6", "kaandi", "Layer1", 2},
    {"stage 8, the loaded trowel",
     "start 7\nuntil-visible Arrow1 6\npress kaandi\ndrag bLayer 0.4\nuntil-log \" Kaandi And Balti  Collision \" 0.5\n"
     "release",
     "kaandi", "Layer1", 1},
    {"stage 9, the houses", "start 8\nuntil-visible Arrow6 3", "house1", "", 0},
    {"stage 6, the first piece", "start 9\nuntil-visible Arrow1 3", "b1", "b1a", 1},
    {"stage 7, the first dish", "start 10\nuntil-visible Arrow1 3", "b1", "b1a", 1},
    {"stage 10, the first topping", "start 11\nuntil-visible Arrow1 5", "top1", "top1a", 1},
    {"stage 11, the first window", "start 12\nuntil-visible Arrow1 5", "window1", "window1a", 1},
    {"the finale, replay", "start 13\nwait 5", "replay", "", 0},
};

TEST(Help, IdleHandAfterEightSecondsOnTheTargetThenTheVoiceAndATouchHidesIt) {
  for (const Moment& m : kMoments) {
    SCOPED_TRACE(m.what);
    HelpGame run;
    ASSERT_TRUE(Play(run, m.play));
    const double touched = TouchNothing(run);
    const long from = static_cast<long>(run.h().frame());
    const std::vector<game::help::Doable> all = game::help::DoableNow();
    const game::help::Doable* now = game::help::CurrentTarget(all);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->name, m.target);
    EXPECT_EQ(now->drag ? now->place : "", m.place);
    EXPECT_EQ(now->path.size(), m.legs);

    run.Seconds(7.9);
    EXPECT_TRUE(run.Help("show", from).empty()) << "a hand before 8 s";
    ASSERT_TRUE(run.Until([&] { return !run.Help("show", from).empty(); }, 3)) << "no hand";
    const auto show = run.Help("show", from).front();
    EXPECT_EQ(show["target"], m.target);
    EXPECT_NEAR(show["time"].get<double>() - touched, 8.0, 0.02);
    EXPECT_GT(host::GetSpriteColor("helpHand").a, 0.0f);

    ASSERT_TRUE(run.Until([&] { return !run.Help("voice", from).empty(); }, 8.5)) << "no voice";
    const auto voice = run.Help("voice", from).front();
    EXPECT_EQ(voice["target"], m.target);
    EXPECT_NEAR(voice["time"].get<double>() - show["time"].get<double>(), 8.0, 0.05);

    // A touch on nothing takes the hand away at once.
    TouchNothing(run);
    ASSERT_EQ(run.Help("hide", from).size(), 1u);
    EXPECT_EQ(run.Help("hide", from).front()["target"], m.target);
    EXPECT_EQ(host::GetSpriteColor("helpHand").a, 0.0f);
  }
}

// What can be done, found with the finds kept from frame to frame, is what a
// fresh look finds, frame after frame, while Enter plays each stage on.
TEST(Help, KeptFindsGiveWhatAFreshLookGivesEveryFrame) {
  auto same = [](const game::help::Doable& a, const game::help::Doable& b) {
    return a.name == b.name && a.id == b.id && a.drag == b.drag && a.at == b.at && a.path == b.path &&
           a.place == b.place && a.slot == b.slot && static_cast<bool>(a.inside) == static_cast<bool>(b.inside);
  };
  for (int stage = 1; stage <= 13; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    HelpGame run;
    ASSERT_TRUE(Play(run, "start " + std::to_string(stage)));
    game::help::Finds finds;
    for (int frame = 0; frame < 3600; ++frame) {
      if (frame % 20 == 0) run.h().PressKey("enter");
      run.Frames(1);
      const std::vector<game::help::Doable> kept = game::help::DoableNow(&finds);
      const std::vector<game::help::Doable> fresh = game::help::DoableNow();
      ASSERT_EQ(kept.size(), fresh.size()) << "frame " << frame;
      for (size_t i = 0; i < kept.size(); ++i) ASSERT_TRUE(same(kept[i], fresh[i])) << "frame " << frame << ", " << fresh[i].name;
      ASSERT_EQ(game::help::ShownArrows(&finds), game::help::ShownArrows()) << "frame " << frame;
      const game::help::Doable* a = game::help::CurrentTarget(kept, &finds);
      const game::help::Doable* b = game::help::CurrentTarget(fresh);
      ASSERT_EQ(a ? a->name : "", b ? b->name : "") << "frame " << frame;
    }
  }
}

TEST(Help, NoHandWhileTheGrownUpsQuestionIsUp) {
  HelpGame run;
  ASSERT_TRUE(Play(run, "start 13\nwait 5\ntap rateUs\nuntil-visible GateKey0 0.1\nwait 12"));
  EXPECT_TRUE(run.Help("show", 0).empty());
  ASSERT_TRUE(Play(run, "tap GateClose\nwait 8.1"));
  EXPECT_EQ(run.Help("show", 0).size(), 1u) << "the hand comes back once it is closed";
}

TEST(Help, OffByTheSettingGivesNoHelpEventAndNoHand) {
  HelpGame run;
  run.h().SetSetting("help", "off");
  ASSERT_TRUE(Play(run, "start 2\nwait 20"));
  EXPECT_TRUE(run.Records("help").empty());
  EXPECT_EQ(host::GetSpriteColor("helpHand").a, 0.0f);
}

}  // namespace

namespace {

// A stage played twice, once by drags and once by taps (a tap on the piece,
// then one at its place), to its "next".
struct TwoWays {
  const char* what;
  int start;
  struct Piece {
    std::string before, piece, place;  // what comes before it, the piece, the place to tap
  };
  std::vector<Piece> pieces;
  int (*placed)();  // the placement drag's counter
};

std::string ByDrag(const TwoWays& t) {
  std::string s = "start " + std::to_string(t.start) + "\n";
  for (const auto& [before, piece, place] : t.pieces)
    s += before + "press " + piece + "\ndrag " + place + " 0.6\nrelease\n";
  return s + "until-visible next 6\ntap next\nuntil-scene " + std::to_string(t.start + 1) + " 1\n";
}

std::string ByTap(const TwoWays& t) {
  std::string s = "start " + std::to_string(t.start) + "\n";
  for (const auto& [before, piece, place] : t.pieces)
    s += before + "tap " + piece + "\ntap " + place + "\nwait 1\n";
  return s + "until-visible next 6\ntap next\nuntil-scene " + std::to_string(t.start + 1) + " 1\n";
}

// Pieces prefix1 ... prefixN onto their slots, each after its batch's arrow shows.
std::vector<TwoWays::Piece> Pieces(const char* prefix, int n, int firstBatch = 99) {
  std::vector<TwoWays::Piece> r;
  for (int k = 1; k <= n; ++k)
    r.push_back({std::string("until-visible ") + (k <= firstBatch ? "Arrow1" : "Arrow2") + " 5\n",
                 prefix + std::to_string(k), prefix + std::to_string(k) + "a"});
  return r;
}

TEST(Help, TapToPlaceGivesTheSameLinesAndCountersAsTheDrag) {
  const TwoWays kStages[] = {
      {"stage 6", 9, Pieces("b", 9), [] { return s6_Drag1::count; }},
      {"stage 7", 10, Pieces("b", 5), [] { return s7_Drag1::count; }},
      {"stage 10", 11, Pieces("top", 15, 8), [] { return s10_Drag1::count * 100 + s10_Drag2::count; }},
  };
  for (const TwoWays& t : kStages) {
    SCOPED_TRACE(t.what);
    std::vector<std::string> logs[2];
    int placed[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
      HelpGame run;
      ASSERT_TRUE(Play(run, way == 0 ? ByDrag(t) : ByTap(t)));
      logs[way] = run.h().logLines();
      placed[way] = t.placed();
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(placed[0], placed[1]);
    EXPECT_GT(placed[0], 0);
  }
}

}  // namespace

namespace {

// A finger lifted where it came down, at a world point.
void TapAt(Game& run, host::Vec3 p) {
  const host::Vec3 s = host::WorldToScreen(p);
  run.h().pointer().Press({s.x, s.y});
  run.Frames(1);
  run.h().pointer().Release();
  run.Frames(1);
}

TEST(Help, ATapBesideASmallButtonWithinHalfOf1_4UnitsFiresIt) {
  const struct {
    float dx, dy;
    bool fires;
  } kTaps[] = {
      {0.0f, 0.0f, true}, {0.65f, 0.0f, true}, {0.0f, -0.65f, true}, {0.45f, -0.45f, true},
      {0.8f, 0.0f, false}, {0.0f, -0.9f, false},
  };
  for (const auto& t : kTaps) {
    SCOPED_TRACE(testing::Message() << t.dx << ", " << t.dy);
    HelpGame run;
    ASSERT_TRUE(Play(run, "start 0\nwait 7.2"));
    ASSERT_FALSE(host::IsMuted());
    const host::Vec3 mute = host::GetPosition("mute");  // a 1-unit button
    TapAt(run, {mute.x + t.dx, mute.y + t.dy, 0});
    run.Frames(4);
    EXPECT_EQ(host::IsMuted(), t.fires);
  }
}

}  // namespace

namespace {

// Not help, but in the same spirit: the pick-up spot's dashed outline stays
// while pieces are to come, and fades once the last is in.
TEST(SpotFade, ThePickUpSpotsOutlineFadesOnceTheLastPieceIsIn) {
  const struct {
    const char* what;
    int start, pieces;
  } kStages[] = {{"stage 6", 9, 9}, {"stage 7", 10, 5}};
  for (const auto& s : kStages) {
    SCOPED_TRACE(s.what);
    Game run;
    std::string play = "start " + std::to_string(s.start) + "\n";
    for (int k = 1; k < s.pieces; ++k) {
      const std::string b = "b" + std::to_string(k);
      play += "until-visible Arrow1 3\npress " + b + "\ndrag " + b + "a 0.6\nrelease\n";
    }
    ASSERT_TRUE(Play(run, play + "wait 2"));
    EXPECT_EQ(host::GetSpriteColor("spot").a, 1.0f) << "a piece is still to come";
    const std::string last = "b" + std::to_string(s.pieces);
    ASSERT_TRUE(Play(run, "until-visible Arrow1 3\npress " + last + "\ndrag " + last + "a 0.6\nrelease\nwait 0.4"));
    EXPECT_GT(host::GetSpriteColor("spot").a, 0.0f);
    EXPECT_LT(host::GetSpriteColor("spot").a, 1.0f);
    run.Seconds(0.6);
    EXPECT_EQ(host::GetSpriteColor("spot").a, 0.0f);
  }
}

}  // namespace

namespace {

// A piece held with nothing showing its place (the loaded trowel's hint hides
// as it loads) gets the hand on its place after 1.5 s; one whose place the
// stage's arrow shows gets none; letting go takes the hand away.
TEST(Help, APieceHeldWithNoSignOfItsPlaceGetsTheHandThere) {
  const struct {
    const char* what;
    const char* play;  // ends holding the piece
    const char* piece;
    bool hand;
  } kHolds[] = {
      {"stage 8, the loaded trowel",
       "start 7\nuntil-visible Arrow1 6\npress kaandi\ndrag bLayer 0.4\n"
       "until-log \" Kaandi And Balti  Collision \" 0.5",
       "kaandi", true},
      {"stage 6, the sofa over the room", "start 9\nuntil-visible Arrow1 3\npress b1\ndrag 1.5 0.5 0.4", "b1", false},
  };
  for (const auto& h : kHolds) {
    SCOPED_TRACE(h.what);
    HelpGame run;
    ASSERT_TRUE(Play(run, h.play));
    const long from = static_cast<long>(run.h().frame());
    run.Seconds(3);
    const auto shows = run.Help("show", from);
    ASSERT_EQ(shows.size(), h.hand ? 1u : 0u);
    if (!h.hand) continue;
    EXPECT_EQ(shows.front()["target"], h.piece);
    // 1.5 s after the trowel loaded, when its hint went.
    double loaded = -1;
    for (const auto& r : run.Records("log"))
      if (r["text"] == " Kaandi And Balti  Collision ") loaded = r["time"];
    EXPECT_NEAR(shows.front()["time"].get<double>() - loaded, 1.5, 0.05);
    const std::vector<game::help::Doable> all = game::help::DoableNow();
    const host::Vec3 place = all.front().path.back();
    EXPECT_LT(host::Length(host::GetPosition("helpHand") - place), 1.2f) << "the hand is at the place";
    run.h().pointer().Release();
    run.Frames(2);
    EXPECT_EQ(run.Help("hide", from).size(), 1u);
  }
}

// The grown-ups' corner speaks the chosen language, each named in its own words,
// and a tap on its language arrow switches every label at once, round to English.
TEST(GrownUps, TheCornersWordsAreThoseOfTheChosenLanguage) {
  struct Case {
    const char* lang;
    const char* language;  // the label, as a speaker of it would write it
    const char* name;
    const char* on;
  };
  // In the order the corner's arrow steps through them.
  const Case kCases[] = {
      {"en", "Language", "English", "on"},  {"de", "Sprache", "Deutsch", "an"},
      {"es", "Idioma", "Español", "sí"},    {"fr", "Langue", "Français", "oui"},
      {"it", "Lingua", "Italiano", "sì"},   {"nl", "Taal", "Nederlands", "aan"},
      {"pl", "Język", "Polski", "tak"},     {"pt", "Idioma", "Português", "sim"},
      {"sv", "Språk", "Svenska", "på"},     {"tr", "Dil", "Türkçe", "açık"},
  };
  using game::help::GrownUps;
  const auto text = [](const char* name) { return host::Find(name).text->text; };
  const GrownUps::Words& english = GrownUps::For("en");
  const auto shows = [&](const Case& c) {
    SCOPED_TRACE(c.lang);
    const GrownUps::Words& w = GrownUps::For(c.lang);
    EXPECT_STREQ(w.lang, c.lang);
    EXPECT_EQ(text("CornerLanguageLabel"), c.language);
    EXPECT_EQ(text("CornerLanguageValue"), c.name);
    EXPECT_EQ(text("CornerSoundValue"), c.on) << "sound is on";
    const std::pair<const char*, const char*> labels[] = {
        {"CornerTitle", w.title},       {"CornerSoundLabel", w.sound},         {"CornerMusicLabel", w.music},
        {"CornerHelpLabel", w.help},    {"CornerEasyLabel", w.easy},           {"CornerHelpValue", w.on},
        {"CornerEasyValue", w.on},      {"CornerLanguageLabel", w.language},   {"CornerLanguageValue", w.name},
        {"CornerSaveLabel", w.save}};
    for (const auto& [name, want] : labels) {
      EXPECT_EQ(text(name), want) << name;
      EXPECT_FALSE(text(name).empty()) << name;
    }
    if (std::string(c.lang) == "en") return;
    for (const auto& [mine, theirs] : {std::pair{w.sound, english.sound}, {w.music, english.music},
                                       {w.help, english.help}, {w.easy, english.easy}, {w.on, english.on},
                                       {w.off, english.off}, {w.title, english.title}})
      EXPECT_STRNE(mine, theirs) << "left in English";
  };
  // Chosen before the corner opens, as a kept setting or --lang would.
  for (const Case& c : kCases) {
    Game run;
    run.h().SetSetting("lang", c.lang);
    run.h().LoadNow(0);
    GrownUps::Open();
    run.Frames(1);
    shows(c);
  }
  // Changed in the open corner: every step shows the next language's words, the last step English again.
  Game run;
  run.h().LoadNow(0);
  GrownUps::Open();
  run.Frames(1);
  shows(kCases[0]);
  for (size_t i = 1; i <= std::size(kCases); ++i) {
    run.Tap("CornerLanguageOn");
    run.Frames(1);
    shows(kCases[i % std::size(kCases)]);
  }
  EXPECT_EQ(host::Setting("lang"), "en");
  // Off reads as off in the language shown; the kept value stays "off".
  run.Tap("CornerLanguageOn");
  run.Tap("CornerHelpSwitch");
  run.Frames(1);
  EXPECT_EQ(text("CornerHelpValue"), "aus");
  EXPECT_EQ(host::Setting("help"), "off");
  // An unknown code is English.
  EXPECT_STREQ(GrownUps::For("xx").lang, "en");
}

}  // namespace
