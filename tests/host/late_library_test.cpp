// A library opened when first needed: a table is either wholly bound or
// refused with one reason naming what is missing.
#include "host/platform/sdl/late_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Strlen = unsigned long (*)(const char*);

TEST(LateLibrary, BindsEveryFunctionOrSaysWhatIsMissing) {
  struct Case {
    const char* file;
    const char* second;  // the second symbol of the table
    const char* expect;  // in the reason; null: bound
  } cases[] = {
      {"libc.so.6", "strlen", nullptr},
      {"libbrickling-no-such-library.so", "strlen", "cannot load the test library: "},
      {"libc.so.6", "brickling_no_such_function", "libc.so.6 has no brickling_no_such_function"},
  };
  for (const Case& c : cases) {
    Strlen first = nullptr, second = nullptr;
    const std::string e = host::OpenLateLibrary(c.file, "the test library",
                                                {host::Late("strlen", first), host::Late(c.second, second)});
    if (!c.expect) {
      EXPECT_EQ(e, "") << c.file;
      ASSERT_NE(first, nullptr);
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(first("four"), 4u);
      EXPECT_EQ(second("sixsix"), 6u);
    } else {
      EXPECT_NE(e.find(c.expect), std::string::npos) << e;
      EXPECT_EQ(second, nullptr) << c.file;
    }
  }
}

}  // namespace
