// The command line's answers to values that carry control bytes: each is
// refused with one line naming the option, printable as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime/options.h"

namespace {

struct Parsed {
  bool ok;
  std::string error;
  host::RunOptions o;
};

Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "brickling");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  Parsed p;
  p.ok = host::ParseOptions(static_cast<int>(argv.size()), argv.data(), p.o, p.error);
  return p;
}

// What the user typed comes back with its control bytes written out, as the
// playtest's file name already does.
TEST(RunOptionsValues, ControlBytesInNamesAreEscaped) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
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
