// The grown-ups' settings kept between runs: only the five keys with sound
// values are read, the command line wins, and only they are written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "host/runtime/kept_settings.h"
#include "host/runtime/options.h"

namespace {

// The process id in the name keeps test processes running side by side off each other's files.
// Nothing is created here, so the caller writes and removes the path.
std::string TempFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("brickling_kept_" + std::to_string(::getpid()) + name)).string();
}

TEST(KeptSettings, ReadsOnlyTheFiveKeysWithGoodValuesAndTheCommandLineWins) {
  // In the fourth row the keys are known but their values are bad: music is past 100, help is
  // neither on nor off, lang has three letters and sound is a bare true instead of text. progress
  // is no settings key at all, so kept stays empty.
  const struct {
    const char* file;
    const char* cmdLang;
    // What the file said, even where the command line wins: with de in the file and --lang fr,
    // kept still holds de while o.lang stays fr.
    std::map<std::string, std::string, std::less<>> kept;
    const char* lang;
    bool mute;
  } kCases[] = {
      {R"({"sound":"off","music":"50","help":"off","easy-touch":"on","lang":"de"})", "",
       {{"sound", "off"}, {"music", "50"}, {"help", "off"}, {"easy-touch", "on"}, {"lang", "de"}}, "de", true},
      {R"({"lang":"de"})", "fr", {{"lang", "de"}}, "fr", false},  // --lang fr wins
      {R"({"lang":"en"})", "", {{"lang", "en"}}, "", false},      // English is the default voice
      {R"({"music":"101","help":"maybe","lang":"deu","sound":true,"progress":"stage 9"})", "", {}, "", false},
      {R"(not json)", "", {}, "", false},
      {R"([1,2])", "", {}, "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string f = TempFile("read.json");
    std::ofstream(f) << c.file;
    host::RunOptions o;
    o.headless = true;
    o.settingsFile = f;
    o.lang = c.cmdLang;
    host::LoadKeptSettings(o);
    EXPECT_EQ(o.keptFile, f);
    EXPECT_EQ(o.kept, c.kept);
    EXPECT_EQ(o.lang, c.lang);
    EXPECT_EQ(o.mute, c.mute);
    std::remove(f.c_str());
  }
}

TEST(KeptSettings, AHeadlessRunKeepsNothingUnlessTold) {
  host::RunOptions o;
  o.headless = true;
  host::LoadKeptSettings(o);
  EXPECT_EQ(o.keptFile, "");
  EXPECT_TRUE(o.kept.empty());
  o.headless = false;
  EXPECT_NE(host::KeptSettingsFile(o), "");  // a window keeps them in the config folder
}

TEST(KeptSettings, WritesOnlyTheKeptKeysIntoAFolderMadeForThem) {
  const std::string dir = TempFile("dir");
  const std::string f = dir + "/brickling/settings.json";
  // parental-gate and seen are not among the kept keys and must be dropped without failing the
  // write. Neither dir nor its brickling folder exists yet, so the call has to make both.
  ASSERT_TRUE(host::WriteKeptSettings(f, {{"help", "off"}, {"lang", "pl"}, {"parental-gate", "off"}, {"seen", "9"}}));
  std::ifstream in(f);
  const nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_EQ(j, nlohmann::json({{"help", "off"}, {"lang", "pl"}}));
  std::filesystem::remove_all(dir);
}

}  // namespace
