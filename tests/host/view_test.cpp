// The view rule: each camera's design rectangle (half height `size`, width
// `aspect` times the height, 16:9 unless the scene says) is wholly visible,
// centred and as large as the screen allows, on every screen shape.
#include <cmath>
#include <string>
#include <vector>

#include "host/core/view.h"
#include "host/runtime/options.h"
#include "tests/host/host_fixture.h"

namespace {

using hosttest::HostTest;

struct Shape {
  const char* name;
  float w, h;
};
// The design aspects tested below, about 1.78 and 1.5, have narrower and wider screens on both
// sides of them. The 16:10 tablet (1.6) even changes sides: it is too narrow for 16:9 but has room
// to spare at 1.5.
const Shape kShapes[] = {
    {"4:3 tablet", 1024, 768},    {"16:10 tablet", 1280, 800}, {"16:9", 1280, 720},
    {"19.5:9 phone", 2340, 1080}, {"21:9 window", 2560, 1080}, {"portrait", 720, 1280},
};

TEST(ViewRule, DesignRectangleWhollyVisibleAndAsLargeAsTheScreenAllows) {
  for (float aspect : {16.0f / 9.0f, 1.5f}) {
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(std::string(s.name) + " at design aspect " + std::to_string(aspect));
      const host::Vec2 half = host::ViewHalfExtents(5, aspect, {s.w, s.h});
      // The view keeps the screen's shape, so nothing is stretched.
      EXPECT_NEAR(half.x / half.y, s.w / s.h, 1e-4f);
      // Both halves must cover the design. For example, 1280x800 at aspect 1.5 gives a half height
      // of 5 and a half width of 8, which is more than the 7.5 needed. The tolerance absorbs float
      // rounding on the side that only just fits.
      EXPECT_GE(half.y, 5 - 1e-4f);
      EXPECT_GE(half.x, 5 * aspect - 1e-4f);
      // As large as it can be: one side of the rectangle touches the screen's edge.
      EXPECT_TRUE(std::fabs(half.y - 5) < 1e-4f || std::fabs(half.x - 5 * aspect) < 1e-4f);
    }
  }
}

TEST(ViewRule, WiderScreensShowMoreAtTheSidesTallerOnesAboveAndBelow) {
  const host::Vec2 wide = host::ViewHalfExtents(5, 16.0f / 9.0f, {2560, 1080});
  EXPECT_FLOAT_EQ(wide.y, 5);
  EXPECT_NEAR(wide.x, 5 * 2560.0f / 1080, 1e-4f);
  // 4:3 is narrower than 16:9, so the width decides: half width stays 8.89 and half height grows
  // to 8.89 * 768 / 1024 = 6.67.
  const host::Vec2 tall = host::ViewHalfExtents(5, 16.0f / 9.0f, {1024, 768});
  EXPECT_NEAR(tall.x, 5 * 16.0f / 9.0f, 1e-4f);
  EXPECT_NEAR(tall.y, 5 * 16.0f / 9.0f * 768 / 1024, 1e-4f);
}

TEST(ViewRule, NoScreenOrNoSizeFallsBackToTheDesign) {
  // A 0x0 screen has no shape to fit, so the result is the design rectangle itself.
  const host::Vec2 none = host::ViewHalfExtents(5, 16.0f / 9.0f, {0, 0});
  EXPECT_NEAR(none.x, 5 * 16.0f / 9.0f, 1e-4f);
  EXPECT_FLOAT_EQ(none.y, 5);
  // A size of 0 and a negative aspect are unusable, and the half height comes back as 5.
  const host::Vec2 bad = host::ViewHalfExtents(0, -1, {1280, 720});
  EXPECT_FLOAT_EQ(bad.y, 5);
}

class ViewHost : public HostTest {
 protected:
  // `camera` is spliced in as the first element of the objects array, so it must be one complete
  // JSON object with no trailing comma. The screen size is set after the scene starts, and one
  // frame runs before callers read the view.
  host::Host& At(float w, float h, const char* camera = R"({"name": "cam", "position": [2, 1, -10], "camera": {"size": 5}})") {
    Start(std::string(R"({"objects": [)") + camera + R"(,
      {"name": "corner", "position": [-6.79, -3.9], "collider": {"size": [0.2, 0.2, 1]}}]})");
    host->platform().SetScreenSize({w, h});
    Frames(1);
    return *host;
  }
};

TEST_F(ViewHost, ScreenToWorldRoundTripsAndTheCornerIsInViewOnEveryShape) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    host::Host& h = At(s.w, s.h);
    // The camera's position is the centre of the screen.
    const host::Vec3 c = h.ScreenToWorld({s.w / 2, s.h / 2, 0});
    EXPECT_NEAR(c.x, 2, 1e-4f);
    EXPECT_NEAR(c.y, 1, 1e-4f);
    // With the camera at (2, 1) the rectangle spans x from -6.89 to 10.89 and y from -4 to 6, so
    // these points lie just inside two opposite corners and at the centre. The looser tolerance
    // leaves room for rounding in two conversions.
    for (host::Vec3 p : {host::Vec3{-6.8f, -3.9f, 0}, host::Vec3{10.8f, 5.9f, 0}, host::Vec3{2, 1, 0}}) {
      const host::Vec3 back = h.ScreenToWorld(h.WorldToScreen(p));
      EXPECT_NEAR(back.x, p.x, 1e-3f);
      EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // The design rectangle's four corners are in view.
    const float hw = 5 * 16.0f / 9.0f;
    // On the 16:9 shape these corners fall right on the screen's edge, so InView has to count the
    // edge as inside.
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) EXPECT_TRUE(h.InView({2 + sx * hw, 1 + sy * 5, 0})) << sx << "," << sy;
  }
}

TEST_F(ViewHost, APressAtTheRectanglesCornerHitsTheObjectThere) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    At(s.w, s.h);
    // "corner" sits 0.1 inside the rectangle's bottom-left corner (camera at 2, 1).
    const host::Vec3 at = host->WorldToScreen({-6.79f, -3.9f, 0});
    EXPECT_GE(at.x, 0);
    EXPECT_GE(at.y, 0);
    host->pointer().Press({at.x, at.y});
    // The capture is read only after a frame has run with the press held.
    Frames(1);
    EXPECT_EQ(host->pointer().captured(), host->world().Find("corner")->id()) << s.name;
    // Release and run a frame, so the press is over before the next shape starts.
    host->pointer().Release();
    Frames(1);
  }
}

TEST_F(ViewHost, ADesignAspectOfThreeToTwoKeepsThatRectangleWhole) {
  // The loading screen's camera: on a 4:3 tablet the view grows taller so a
  // 15-unit-wide rectangle fits; on 16:9 nothing changes.
  host::Host& h = At(1024, 768, R"({"name": "cam", "position": [0, 0, -10], "camera": {"size": 5, "aspect": 1.5}})");
  // The width decides here: 5 * 1.5 = 7.5 across, and 7.5 * 768 / 1024 = 5.625 up.
  EXPECT_NEAR(h.ViewHalfExtents().x, 7.5f, 1e-4f);
  EXPECT_NEAR(h.ViewHalfExtents().y, 7.5f * 768 / 1024, 1e-4f);
  // Checks on `h` are finished before this call runs Start again.
  host::Host& w = At(1280, 720, R"({"name": "cam", "position": [0, 0, -10], "camera": {"size": 5, "aspect": 1.5}})");
  EXPECT_NEAR(w.ViewHalfExtents().y, 5, 1e-4f);
}

TEST(RunOptionsSize, TakesWidthByHeightAndRefusesTheRest) {
  struct Case {
    const char* arg;
    bool ok;
    int w, h;
  };
  // Sizes are matched strictly: both numbers must be present, positive and not too large, with
  // nothing before or after them. The leading space and plus sign are there because strtol-style
  // parsing would accept them.
  const Case cases[] = {{"1024x768", true, 1024, 768}, {"2560x1080", true, 2560, 1080}, {"16x16", true, 16, 16},
                        {"1024", false, 0, 0},         {"x768", false, 0, 0},           {"1024x", false, 0, 0},
                        {"0x768", false, 0, 0},        {"1024x-768", false, 0, 0},      {"99999x768", false, 0, 0},
                        {"1024x768x2", false, 0, 0},   {" 1024x768", false, 0, 0},      {"+1024x768", false, 0, 0}};
  for (const Case& c : cases) {
    // Fresh options for each case, so a size parsed earlier can't satisfy a later check.
    host::RunOptions o;
    std::string err;
    // argv takes non-const char pointers, so the words live in writable arrays and a local string
    // that outlasts the call.
    char prog[] = "brickling", flag[] = "--size";
    std::string v = c.arg;
    char* argv[] = {prog, flag, v.data()};
    EXPECT_EQ(host::ParseOptions(3, argv, o, err), c.ok) << c.arg << ": " << err;
    if (c.ok) {
      EXPECT_EQ(o.width, c.w) << c.arg;
      EXPECT_EQ(o.height, c.h) << c.arg;
    }
  }
  // Options that were never parsed hold the default window size.
  host::RunOptions d;
  EXPECT_EQ(d.width, 1280);
  EXPECT_EQ(d.height, 720);
}

TEST(RunOptionsHelp, AsksForTheUsageAndStillRefusesWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    bool ok, help;
  };
  // Help may follow other flags, and asking for it doesn't excuse an unknown flag after it. The
  // help column is compared only for rows that parse.
  const Case cases[] = {{{"--help"}, true, true},
                        {{"-h"}, true, true},
                        {{"--headless", "--help"}, true, true},
                        {{"--headless"}, true, false},
                        {{"--help", "--bogus"}, false, true}};
  for (const Case& c : cases) {
    std::vector<std::string> words = {"brickling"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // Pointers are taken once `words` is complete, since a later insert could move the strings.
    // The loop must go by reference, or each pointer would be left aimed at a dead copy.
    for (std::string& w : words) argv.push_back(w.data());
    host::RunOptions o;
    std::string err;
    EXPECT_EQ(host::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, err), c.ok) << words.back();
    if (c.ok) {
      EXPECT_EQ(o.help, c.help) << words.back();
    }
  }
}

}  // namespace
