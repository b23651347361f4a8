// The playtest language: parsing, the pointer commands, waiting on the log with
// its mark, and what each expect reports when it fails.
#include <gtest/gtest.h>

#include <string>

#include "host/playtest/playtest.h"
#include "host_fixture.h"

using namespace host;
using hosttest::HostTest;
using hosttest::kCamera;

namespace {

// At game time `at`: logs `say` (if any), then does `act`.
class Cue : public Behaviour {
 public:
  enum Act { None, Quit, LoadNext, Show };
  std::string say;
  float at = 0;
  Act act = None;
  // Fires once, on the first frame whose time has reached `at`. The 1e-4 slack is there because
  // frame times are sums of float steps: twelve frames of 1/60 s may come out a hair under 0.2,
  // and without the slack the cue would slip to the next frame and the exact frame counts below
  // would be one too high.
  void Update() override {
    if (done || Time() + 1e-4f < at) return;
    done = true;
    // The line goes out before the act, so a cue that both speaks and quits or loads has spoken
    // first.
    if (!say.empty()) Log(say);
    switch (act) {
      case None: break;
      case Quit: QuitApp(); break;
      case LoadNext: LoadStage(1); break;
      // Keeps red, green and blue and raises the alpha alone, which takes the scene's fader from
      // 0.5 to 1.
      case Show: {
        Color c = GetSpriteColor(object());
        SetSpriteColor(object(), c.r, c.g, c.b, 1);
        break;
      }
    }
  }

 private:
  bool done = false;
};
Register<Cue> cueReg("Cue", [](KindBuilder<Cue>& k) {
  // The strings stand in the order of Act's enumerators and are what the scenes write for "act",
  // so a new act needs its name at the same place in both lists.
  k.Field("say", &Cue::say).Field("at", &Cue::at).EnumField("act", &Cue::act, {"None", "Quit", "LoadNext", "Show"});
});

// Logs its pointer events; follows the pointer while dragged, keeping the grip.
class Handle : public Behaviour {
 public:
  bool follow = false;
  void OnPointerDown() override {
    Log(object().name + " down");
    // The offset from pointer to centre, added back on each drag so the object doesn't jump to the
    // pointer. Pressed at (0.3, -0.2), the ball at the origin gets the grip (-0.3, 0.2); with the
    // pointer at (4.3, 1.8) its centre is then at (4, 2).
    grip = GetPosition(object()) - Pointer();
  }
  void OnPointerDrag() override {
    // Without `follow` the object stays where it is, so the bell and the goal can be pressed
    // without moving.
    if (follow) SetPosition(object(), Pointer() + grip);
  }
  void OnPointerUp() override { Log(object().name + " up"); }
  // Gives the drag test its proof of contact: the goal is a trigger, so the ball carried onto it
  // produces "goal hit by ball".
  void OnTriggerEnter(Object& o) override { Log(object().name + " hit by " + o.name); }

 private:
  // Drops the depth, so the grip's z is the object's own z and a drag keeps the object at the
  // depth it had.
  static Vec3 Pointer() {
    Vec3 p = ScreenToWorld(PointerPosition());
    return {p.x, p.y, 0};
  }
  Vec3 grip;
};
Register<Handle> handleReg("Handle", [](KindBuilder<Handle>& k) { k.Field("follow", &Handle::follow); });

// The stage most scripts run on. The bell, ball and goal can be pressed; "hidden" is inactive and
// "far" lies outside the view, for the commands that must refuse them. The fader starts half
// transparent and turns opaque at 0.5 s. The speaker says hello on both sides of bye, which lets
// the log tests tell the older line from the newer one. Positions and times here are repeated in
// the expectations below.
std::string Scene0() {
  return std::string(R"({ "objects": [ )") + kCamera + R"(,
    { "name": "bell", "position": [-4, 0], "collider": { "size": [1, 1, 1] }, "behaviours": [ "Handle" ] },
    { "name": "ball", "position": [0, 0], "collider": { "size": [1, 1, 1] },
      "behaviours": [ { "kind": "Handle", "fields": { "follow": true } } ] },
    { "name": "goal", "position": [4, 2], "collider": { "size": [1, 1, 1], "trigger": true }, "behaviours": [ "Handle" ] },
    { "name": "hidden", "active": false, "collider": { "size": [1, 1, 1] } },
    { "name": "far", "position": [20, 0], "collider": { "size": [1, 1, 1] } },
    { "name": "fader", "position": [-4, 3], "sprite": { "picture": "p", "color": [1, 1, 1, 0.5] },
      "behaviours": [ { "kind": "Cue", "fields": { "at": 0.5, "act": "Show" } } ] },
    { "name": "speaker", "behaviours": [
      { "kind": "Cue", "fields": { "say": "hello", "at": 0.1 } },
      { "kind": "Cue", "fields": { "say": "bye", "at": 0.2 } },
      { "kind": "Cue", "fields": { "say": "hello", "at": 0.3 } } ] }
  ]})";
}
// The cue has no "at", so it keeps the default 0 and speaks on its first Update; the tests take
// "scene one" in the log as the sign that this scene is running.
const char* kScene1 = R"({ "objects": [
  { "name": "welcome", "behaviours": [ { "kind": "Cue", "fields": { "say": "scene one" } } ] } ]})";

// Each test hands a script to Play and judges the result with ExpectPass or ExpectFail. The host
// stays behind after Play, so a test can then read its frame count, time and pointer; these belong
// to the latest Play, as each one makes its scenes anew.
class Playtests : public HostTest {
 protected:
  // Runs a script as the headless runtime does; scene 0 unless it starts elsewhere.
  PlaytestResult Play(const std::string& script, const std::string& extra = "", bool hostKeepsLog = true) {
    std::string scene0 = Scene0();
    // The last ']' in the text closes the "objects" array, so the extra object lands at its end.
    // The text must therefore have no ']' after that one.
    if (!extra.empty()) scene0.insert(scene0.rfind(']'), "," + extra);
    Make({scene0, kScene1});
    host->SetKeepLog(hostKeepsLog);
    std::vector<PlaytestLine> lines;
    std::string err;
    if (!ParsePlaytest(script, lines, err)) {
      PlaytestResult r;
      // This prefix differs from the "t.play:N: " that ExpectFail demands, so a script that
      // doesn't parse can't pass for one that failed at a line.
      r.message = "parse: " + err;
      return r;
    }
    // At 1/60 s a frame, the durations in the scripts turn into the frame counts the tests
    // compare: "wait 0.5" is 30 frames.
    Playtest pt(*host, "t.play", hosttest::kDt60);
    PlaytestResult bad;
    // Checked before any scene is loaded, so InitialScene reads only lines that passed and a
    // faulty script leaves the frame count at 0. An empty message means no fault was found.
    bad.message = pt.Check(lines);
    if (!bad.message.empty()) return bad;
    // The 0 is the scene to use when the script doesn't begin elsewhere; "start 1" at the top
    // makes it 1.
    host->LoadNow(Playtest::InitialScene(lines, 0));
    return pt.Run(lines);
  }
  void ExpectPass(const PlaytestResult& r, const std::string& what) {
    EXPECT_TRUE(r.passed) << what << ": " << r.message;
  }
  // Wants three things: the run failed, the message begins with the script's name and the given
  // line, and `says` occurs somewhere in it. Only a part of the text is compared, so the wording
  // around it may change.
  void ExpectFail(const PlaytestResult& r, int line, const std::string& says, const std::string& what) {
    EXPECT_FALSE(r.passed) << what;
    const std::string head = "t.play:" + std::to_string(line) + ": ";
    // With a start position of 0, rfind can match only at the very beginning, so the result 0
    // means "starts with head".
    EXPECT_EQ(r.message.rfind(head, 0), 0u) << what << ": " << r.message;
    EXPECT_NE(r.message.find(says), std::string::npos) << what << ": " << r.message;
  }
};

TEST(PlaytestParser, WordsQuotesCommentsAndLineNumbers) {
  std::vector<PlaytestLine> lines;
  std::string err;
  // One input covers a comment line, a blank line, doubled spaces, a trailing comment, a carriage
  // return, a leading tab and a '#' within quotes.
  ASSERT_TRUE(ParsePlaytest("# a comment\n\n  tap  bell  # trailing\r\nuntil-log \" a # b \" 3\n\twait 1", lines, err))
      << err;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].number, 3);
  EXPECT_EQ(lines[0].words, (std::vector<std::string>{"tap", "bell"}));
  EXPECT_EQ(lines[1].number, 4);
  // Quotes are removed but spaces and '#' between them are kept, so a log line can be matched
  // exactly. The number stays a word here; reading it is left to the later check.
  EXPECT_EQ(lines[1].words, (std::vector<std::string>{"until-log", " a # b ", "3"}));
  EXPECT_EQ(lines[2].number, 5);
  EXPECT_EQ(lines[2].words, (std::vector<std::string>{"wait", "1"}));
}

TEST(PlaytestParser, UnterminatedQuoteNamesItsLine) {
  std::vector<PlaytestLine> lines;
  std::string err;
  EXPECT_FALSE(ParsePlaytest("wait 1\n\nuntil-log \"never closed\n", lines, err));
  EXPECT_EQ(err.rfind("line 3:", 0), 0u) << err;
}

// A malformed line fails with its number before anything runs.
TEST_F(Playtests, MalformedLinesFailBeforeTheRunStarts) {
  // `says` is a piece of the message that points to the cause: mostly the command's own name, or
  // the word for what is wrong with it.
  struct Row {
    const char* bad;
    const char* says;
  };
  const Row rows[] = {
      {"tapp bell", "unknown command"},
      {"tap", "arguments"},
      {"tap bell ball", "arguments"},
      {"release now", "arguments"},
      {"wait soon", "wait"},
      {"wait -1", "wait"},
      {"frames 2.5", "frames"},
      {"hold", "arguments"},
      {"until-log \"x\" later", "until-log"},
      {"until-scene one", "until-scene"},
      {"until-visible ball soon", "until-visible"},
      {"expect-scene 1.5", "expect-scene"},
      {"expect-pos ball 1", "arguments"},
      {"expect-pos ball one 2", "expect-pos"},
      {"expect-pos ball 1 2 tight", "expect-pos"},
      {"expect-alpha fader ~ 1", "operator"},
      {"expect-alpha fader > high", "expect-alpha"},
      {"press 1 y", "press"},
      {"drag 1 2 slowly", "drag"},
      {"drag goal slowly", "drag"},
      {"start 9", "9"},
      {"start first", "start"},
      // Numbers past what a run can mean: no cast of them, no endless run.
      {"frames 1e300", "frames"},
      {"wait 1e300", "wait"},
      {"hold 1e12", "hold"},
      {"drag 1 2 1e300", "drag"},
      {"until-log \"x\" 1e300", "until-log"},
      {"until-scene 1e20", "until-scene"},
      {"until-scene 5", "5"},
      {"expect-scene 1e20", "expect-scene"},
      // Not numbers at all: past the double range either way, or trailing text.
      {"wait 1e400", "wait"},
      {"wait 1e-400", "wait"},
      {"wait 2s", "wait"},
      {"wait \"\"", "wait"},
      // Only decimal numbers: not what strtod would also take.
      {"wait 0x10", "wait"},
      {"frames 0x10", "frames"},
      {"wait \" 1\"", "wait"},
      {"wait infinity", "wait"},
      {"press 0x1p2 1", "press"},
      // A recording's lines.
      {"step 0", "step"},
      {"step 1e-50", "step"},
      {"step 2", "step"},
      {"step 0.02 0", "step"},
      {"step 0.02 1.5", "step"},
      {"down 1", "arguments"},
      {"down 1 y", "down"},
      {"move x 2", "move"},
      {"up now", "arguments"},
      {"size 1280", "size"},
      {"size 8x8", "size"},
      {"mute maybe", "mute"},
      // Header lines configure the run: after the first other line they are too late.
      {"seed 5", "header"},
      {"lang de", "header"},
      {"recording 1", "header"},
      {"setting a b", "header"},
  };
  for (const Row& r : rows) {
    PlaytestResult res = Play(std::string("wait 1\n# then\n") + r.bad + "\n");
    ExpectFail(res, 3, r.says, r.bad);
    EXPECT_EQ(host->frame(), 0u) << r.bad << ": frames ran before the fault was found";
  }
}

TEST_F(Playtests, BadFirstStartLineIsReportedToo) {
  // A leading start is also what picks the first scene to load, so a bad one has to be caught
  // before that. "one" is not a number; 7 is, but Play gives the host just scenes 0 and 1.
  ExpectFail(Play("start one\nwait 1\n"), 1, "start", "start one");
  ExpectFail(Play("start 7\nwait 1\n"), 1, "7", "start 7");
}

TEST_F(Playtests, TapPressesTheCentreAndReleasesNextFrame) {
  ExpectPass(Play("tap bell\nexpect-log \"bell down\"\nexpect-log \"bell up\"\n"), "tap");
  // One frame for the down and one for the up; the expect-logs find their lines already there and
  // add no frames.
  EXPECT_EQ(host->frame(), 2u);
  EXPECT_EQ(logs[0], "bell down");
}

TEST_F(Playtests, PointerCommandsFailOnObjectsThePlayerCannotTouch) {
  struct Row {
    const char* script;
    int line;
    const char* says;
  };
  // Rows with two lines first press the ball successfully, so the fault lies in the second command
  // and is reported there. The rows ending in "not down" hold or move a pointer that was never
  // pressed.
  const Row rows[] = {
      {"tap nobody", 1, "no object named \"nobody\""},
      {"tap hidden", 1, "not active"},
      {"tap far", 1, "outside the camera view"},
      {"press hidden", 1, "not active"},
      {"press 20 0", 1, "outside the camera view"},
      {"press ball\ndrag far", 2, "outside the camera view"},
      {"press ball\ndrag nobody", 2, "no object named"},
      {"press ball\ndrag hidden 0.2", 2, "not active"},
      {"drag goal", 1, "not down"},
      {"hold 1", 1, "not down"},
      {"release", 1, "not down"},
      {"press ball\npress bell", 2, "already down"},
      {"press ball\ntap bell", 2, "already down"},
  };
  for (const Row& r : rows) ExpectFail(Play(r.script), r.line, r.says, r.script);
}

TEST_F(Playtests, DragCarriesThePressedObjectsCentreOntoTheTarget) {
  // Pressed off-centre: the grip is kept, the centre still lands on the goal.
  PlaytestResult r = Play(
      "press 0.3 -0.2\n"
      "drag goal 0.5\n"
      "hold 0.2\n"
      "expect-pos ball 4 2\n"
      "expect-log \"goal hit by ball\"\n"
      "drag -2 -3 0.25\n"
      "release\n"
      "expect-pos ball -2 -3\n"
      "expect-log \"ball up\"\n");
  ExpectPass(r, "drag");
  // press 1, drag 30, hold 12, drag 15, release 1.
  EXPECT_EQ(host->frame(), 59u);
}

TEST_F(Playtests, UntilLogCountsLinesSinceThePreviousMatch) {
  // The speaker logs hello at 0.1, bye at 0.2, hello again at 0.3.
  struct Row {
    const char* name;
    const char* script;
    int failLine;  // 0: passes
    const char* says;
  };
  const Row rows[] = {
      {"waits for it", "until-log \"bye\" 1\nexpect-log \"hello\"\n", 2, "expected the log line \"hello\""},
      {"the next one after the mark", "until-log \"bye\" 1\nuntil-log \"hello\" 1\n", 0, ""},
      {"logged before the command counts", "wait 0.5\nuntil-log \"bye\" 0\nexpect-log \"hello\"\n", 0, ""},
      {"each line matches once", "wait 0.5\nexpect-log \"hello\"\nexpect-log \"hello\"\nexpect-log \"hello\"\n", 4,
       "hello"},
      {"a match moves the mark past older lines", "wait 0.5\nexpect-log \"bye\"\nexpect-log \"hello\"\nexpect-log \"hello\"\n", 4,
       "hello"},
      {"exact text only", "wait 0.5\nexpect-log \"hell\"\n", 2, "hell"},
      {"times out", "until-log \"never\" 0.5\n", 1, "not logged within"},
      {"a zero limit still looks once", "until-log \"hello\" 0\n", 1, "not logged"},
  };
  // The same whether the host keeps its log (tests) or not (the runtime): the
  // playtest keeps the lines its own checks name.
  for (bool keep : {true, false})
    for (const Row& r : rows) {
      PlaytestResult res = Play(r.script, "", keep);
      const std::string what = std::string(r.name) + (keep ? "" : ", no kept log");
      if (r.failLine == 0)
        ExpectPass(res, what);
      else
        ExpectFail(res, r.failLine, r.says, what);
    }
}

TEST_F(Playtests, UntilLogRunsNoFrameForALineAlreadyLogged) {
  ExpectPass(Play("wait 0.5\nuntil-log \"bye\" 5\n"), "until-log");
  // The 30 frames of the wait and no more: the log is searched before a frame is run.
  EXPECT_EQ(host->frame(), 30u);
}

TEST_F(Playtests, UntilLogStopsOnTheFrameOfTheLine) {
  ExpectPass(Play("until-log \"bye\" 5\n"), "until-log");
  // bye is logged in the frame that starts at 0.2 s: frame 12 of 1/60 s.
  EXPECT_EQ(host->frame(), 13u);
}

TEST_F(Playtests, ExpectsReportWhatTheyFound) {
  struct Row {
    const char* script;
    int failLine;
    const char* says;
  };
  // None of these scripts runs a frame, so they see the scene as loaded: the fader is still at 0.5
  // and the speaker's hello isn't out yet. The expect-pos rows bracket the default tolerance, as
  // 0.005 off passes and 0.05 off fails, and show that a third number replaces it.
  const Row rows[] = {
      {"expect-scene 0", 0, ""},
      {"expect-scene 1", 1, "expected scene 1, the scene is 0"},
      {"expect-pos ball 0 0", 0, ""},
      {"expect-pos ball 0.005 -0.005", 0, ""},
      {"expect-pos ball 0.05 0", 1, "\"ball\" is at (0, 0), expected (0.05, 0)"},
      {"expect-pos ball 0.05 0 0.1", 0, ""},
      {"expect-pos goal 4 2", 0, ""},
      {"expect-pos nobody 0 0", 1, "no object named"},
      {"expect-alpha fader < 0.6", 0, ""},
      {"expect-alpha fader <= 0.5", 0, ""},
      {"expect-alpha fader == 0.5", 0, ""},
      {"expect-alpha fader >= 0.5", 0, ""},
      {"expect-alpha fader > 0.5", 1, "alpha of \"fader\" is 0.5, expected > 0.5"},
      {"expect-alpha fader == 1", 1, "expected == 1"},
      {"expect-alpha ball > 0", 1, "has no sprite"},
      {"expect-alpha nobody > 0", 1, "no object named"},
      {"expect-log \"hello\"", 1, "expected the log line \"hello\""},
  };
  for (const Row& r : rows) {
    PlaytestResult res = Play(r.script);
    if (r.failLine == 0)
      ExpectPass(res, r.script);
    else
      ExpectFail(res, r.failLine, r.says, r.script);
  }
}

TEST_F(Playtests, UntilVisibleWaitsForAlphaAndUntilSceneForTheLoad) {
  // The fader turns opaque at 0.5 s, so a limit of 0.3 s runs out first. Its starting alpha of 0.5
  // doesn't count as visible.
  ExpectFail(Play("until-visible fader 0.3\n"), 1, "did not become visible", "too soon");
  ExpectPass(Play("until-visible fader 1\nexpect-alpha fader == 1\n"), "visible");
  EXPECT_EQ(host->frame(), 31u);  // shown in the frame at 0.5 s
  ExpectFail(Play("until-visible hidden 0.2\n"), 1, "did not become visible", "inactive");
  ExpectFail(Play("until-visible far 0.2\n"), 1, "did not become visible", "out of view");

  // Added to scene 0 through `extra`; it asks for scene 1 at 0.25 s, after the 0.1 s limit of the
  // first script and well within the 1 s of the second.
  const std::string loader = R"({ "name": "loader", "behaviours": [ { "kind": "Cue", "fields": { "at": 0.25, "act": "LoadNext" } } ] })";
  ExpectFail(Play("until-scene 1 0.1\n", loader), 1, "scene 1 was not loaded", "too soon");
  ExpectPass(Play("until-scene 1 1\nexpect-scene 1\nuntil-log \"scene one\" 0.1\n", loader), "loaded");
}

TEST_F(Playtests, StartLoadsTheBuildIndexFirst) {
  ExpectPass(Play("start 1\nexpect-scene 1\nuntil-log \"scene one\" 0.1\n"), "start 1");
  // The ball is in scene 0 alone, so its absence shows that scene 1 is the one in the world.
  EXPECT_EQ(host->world().Find("ball"), nullptr);
  // A later start loads at once, mid-run.
  ExpectPass(Play("wait 0.1\nstart 1\nexpect-scene 1\n"), "start later");
}

TEST_F(Playtests, QuitEndsTheRunAndLeavesTheRestUnrun) {
  const std::string quitter = R"({ "name": "q", "behaviours": [ { "kind": "Cue", "fields": { "at": 0.2, "act": "Quit" } } ] })";
  PlaytestResult r = Play("wait 1\nexpect-log \"never\"\ntap bell\n", quitter);
  // Quitting counts as a pass even though the unrun expect-log could not have been met: lines
  // after the quit are not judged.
  ExpectPass(r, "quit");
  EXPECT_TRUE(r.quit);
  // The expect-log and the tap; the wait that was cut short is not among them.
  EXPECT_EQ(r.linesLeft, 2);
  EXPECT_EQ(host->frame(), 13u);  // the frame at 0.2 s was the last
  // A line that failed before the quit still fails the run.
  ExpectFail(Play("expect-log \"never\"\nwait 1\n", quitter), 1, "never", "failed first");
}

TEST_F(Playtests, BackKeyIsSeenByTheGame) {
  ExpectPass(Play("back\n"), "back");
  // The released state lasts one frame, so it can still be read here because the run ended with
  // that very frame.
  EXPECT_TRUE(host->pointer().BackReleased());
  EXPECT_EQ(host->frame(), 1u);
}

// A recording replays frames of exactly its time steps and its pointer events
// at exact screen points, and a press that lands elsewhere than it did fails.
TEST_F(Playtests, RecordingStepsAndPressesReplayExactly) {
  // This first host serves only to learn where the bell appears on the screen, which needs the
  // scene and its camera loaded. Play then makes its own host from the same scene, where the point
  // is the same.
  Make({Scene0(), kScene1});
  host->LoadNow(0);
  const Vec3 bell = host->WorldToScreen({-4, 0, 0});
  char at[64];
  // Nine significant digits are enough to bring a float back to exactly the same value, so the
  // replayed press hits the very point computed here.
  std::snprintf(at, sizeof at, "%.9g %.9g", static_cast<double>(bell.x), static_cast<double>(bell.y));
  const std::string header = "recording 1\nseed 3\nsize 1280x720\nlang en\nmute off\nsetting k v\nstart 0\n";
  // The steps make 3 + 1 + 1 = 5 frames, and each sets its own length in place of the 1/60 s Play
  // passes in. The name after the point is the object the press landed on when recorded.
  const std::string press = header + "step 0.0069444445 3\ndown " + at + " \"bell\"\nstep 0.1\nup\nstep 0.1\n";
  ExpectPass(Play(press + "expect-log \"bell down\"\nexpect-log \"bell up\"\n"), "down on the bell");
  EXPECT_EQ(host->frame(), 5u);
  // Exact equality works because sums of so few floats fit into a double without rounding.
  EXPECT_EQ(host->time(), 3.0 * 0.0069444445f + 2.0 * 0.1f);  // each step added as the float it is
  EXPECT_FALSE(host->muted());  // a header mute is the runtime's, before the host is made

  // The same point as before, but with the wrong name: the press is compared with the recording
  // before the step can run, which leaves the frame count at 0.
  ExpectFail(Play(header + "down " + at + " \"ball\"\nstep 0.1\n"), 8,
             "lands on \"bell\", the recording has \"ball\"", "down on the wrong object");
  EXPECT_EQ(host->frame(), 0u);
  ExpectFail(Play(header + "down 1 1 \"bell\"\n"), 8, "lands on nothing", "down on nothing");
  ExpectPass(Play(header + "down 1 1 \"\"\nstep 0.02\nup\nstep 0.02\n"), "nothing, as recorded");
  // A later size is the screen's; a later mute the sound's.
  ExpectPass(Play(header + "size 1024x768\nmute on\nstep 0.02\n"), "size and mute");
  EXPECT_EQ(host->platform().ScreenSize().x, 1024);
  EXPECT_TRUE(host->muted());
  ExpectPass(Play(header + "key-back\nstep 0.02\n"), "key-back");
  // The step supplies the frame in which the key is seen. If key-back ran one of its own, the step
  // would already have cleared this flag.
  EXPECT_TRUE(host->pointer().BackReleased());
  PlaytestResult closed = Play(header + "close\nstep 0.02\n");
  ExpectPass(closed, "close");
  EXPECT_TRUE(closed.quit);
  // Close ends the run at once, so the step after it isn't played, and the result still counts as
  // passed.
  EXPECT_EQ(host->frame(), 0u);
}

TEST(PlaytestHeaders, AreReadBeforeTheHostIsMade) {
  std::vector<PlaytestLine> lines;
  std::string err;
  ASSERT_TRUE(ParsePlaytest("# made by a window\nrecording 1\nseed 42\nsize 1024x768\nlang de\nmute on\n"
                            "setting parental-gate off\nseed x\nstart 3\nseed 7\n",
                            lines, err));
  // Works from the parsed lines alone, without a host. A malformed header line is passed over, so
  // "seed x" leaves the 42 in place, and "start 3" ends the header, so "seed 7" has no effect.
  const PlaytestHeader hd = ReadPlaytestHeader(lines);
  EXPECT_TRUE(hd.recording);
  EXPECT_EQ(hd.seed, 42u);  // the malformed one is Check's to report; the one after the start is not a header
  EXPECT_EQ(hd.width, 1024);
  EXPECT_EQ(hd.height, 768);
  EXPECT_EQ(hd.lang, "de");
  EXPECT_EQ(hd.mute, true);
  ASSERT_EQ(hd.settings.size(), 1u);
  EXPECT_EQ(hd.settings[0], (std::pair<std::string, std::string>{"parental-gate", "off"}));
  // The script's start wins over the fallback 0. The 3 isn't compared with any list of scenes
  // here; Check does that once there is a host.
  EXPECT_EQ(Playtest::InitialScene(lines, 0), 3);
  EXPECT_FALSE(ReadPlaytestHeader({}).recording);
}

}  // namespace
