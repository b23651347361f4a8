// An installed copy finds its data at ../share/brickling from its own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/runtime/install_dir.h"

namespace {

namespace fs = std::filesystem;

// Lays out two install trees in the test's temp folder: usr has scenes/build.json, opt has the
// same folders without that file. The program files themselves are never written, so the answer
// has to come from the path and the data folder beside it.
TEST(InstalledDataDir, FoundBesideTheProgramOnlyWithASceneTable) {
  const fs::path root = fs::path(testing::TempDir()) / "install_dir_test";
  fs::remove_all(root);
  fs::create_directories(root / "usr/bin");
  fs::create_directories(root / "usr/share/brickling/scenes");
  fs::create_directories(root / "opt/bin");
  fs::create_directories(root / "opt/share/brickling/scenes");  // a folder, but no table
  std::ofstream(root / "usr/share/brickling/scenes/build.json") << "{}";

  struct Case {
    fs::path program;
    fs::path expected;  // empty: not an installed copy
  } cases[] = {
      {root / "usr/bin/brickling", root / "usr/share/brickling"},
      {root / "usr/bin/../bin/brickling", root / "usr/share/brickling"},
      {root / "opt/bin/brickling", {}},
      {root / "build/brickling", {}},
      {"brickling", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.string());
    const std::string got = host::InstalledDataDirFor(c.program.string());
    if (c.expected.empty()) {
      EXPECT_EQ(got, "");
    } else {
      // Path equality compares element by element without resolving dots, so the row with
      // bin/../bin passes only if the returned path is already normal.
      EXPECT_EQ(fs::path(got), c.expected.lexically_normal());
    }
  }
  fs::remove_all(root);
}

}  // namespace
