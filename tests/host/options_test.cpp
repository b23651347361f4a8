// The command line's answers to values that are empty, odd or carry control
// bytes: each is refused with one line naming the option, printable as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime/options.h"

namespace {

// Runs host::ParseOptions on made-up command lines and checks its result, error text and parsed
// fields. Parse builds the argv and hands all three back in one Parsed, so the tests only compare.
// Refusals come from tables of arguments and expected messages; accepted values share one command
// line.
struct Parsed {
  bool ok;
  std::string error;
  host::RunOptions o;
};

Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "brickling");
  std::vector<char*> argv;
  // The pointers aim into the strings of args, so they are taken after the insert above, which can
  // move those strings. The by-value args keeps them alive through the call.
  for (std::string& a : args) argv.push_back(a.data());
  Parsed p;
  p.ok = host::ParseOptions(static_cast<int>(argv.size()), argv.data(), p.o, p.error);
  return p;
}

TEST(RunOptionsValues, EmptyAndOddValuesAreRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* says;  // the error starts so
  };
  const Case cases[] = {
      {{"--start", ""}, "--start: expected a whole number"},
      {{"--seed", ""}, "--seed: expected a whole number"},
      {{"--frames", ""}, "--frames: expected a whole number"},
      {{"--fps", " 60"}, "--fps: expected a whole number"},
      {{"--fps", "60 "}, "--fps: expected a whole number"},
      {{"--fps", "+60"}, "--fps: expected a whole number"},
      {{"--fps", "0x3c"}, "--fps: expected a whole number"},
      {{"--frames", "-0"}, "--frames: expected a whole number"},
      {{"--seed", "99999999999999999999999"}, "--seed: expected a whole number"},
      {{"--trace", ""}, "--trace needs a file name"},
      {{"--log", ""}, "--log needs a file name"},
      {{"--headless", "--playtest", ""}, "--playtest needs a file name"},
      {{"--scenes", ""}, "--scenes needs a folder"},
      {{"--media", ""}, "--media needs a folder"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.args.back();
    // With a start position of 0, rfind can match only at index 0, so this is a prefix test: the
    // same text further along gives npos and fails.
    EXPECT_EQ(p.error.rfind(c.says, 0), 0u) << "[" << c.args.back() << "]: " << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

TEST(RunOptionsValues, PlainValuesStillPass) {
  // Leading zeros stay decimal, so 007 gives 7.
  const Parsed p = Parse({"--start", "3", "--seed", "0", "--frames", "007", "--fps", "144", "--font", ""});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.o.start, 3);
  EXPECT_EQ(p.o.seed, 0u);
  EXPECT_EQ(p.o.frames, 7);
  EXPECT_EQ(p.o.fps, 144);
  EXPECT_EQ(p.o.fontFile, "") << "an empty --font is the default font";
}

// What the user typed comes back with its control bytes written out, as the
// playtest's file name already does.
TEST(RunOptionsValues, ControlBytesInNamesAreEscaped) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each input holds the raw byte, while the doubled backslash in the expected text spells it out:
  // one ESC byte becomes the four characters \x1b.
  const Case cases[] = {
      {{"--\x1b[31mbogus"}, "unknown option --\\x1b[31mbogus"},
      {{"--bo\ngus"}, "unknown option --bo\\ngus"},
      {{"--media", "/nowhere/\x1b]0;title\x07"}, "--media /nowhere/\\x1b]0;title\\x07: no such folder"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.says);
  }
}

}  // namespace
