// Which language the spoken praise comes in: --lang first, else the system's
// preferred locales in order, each only if the sounds were built for it;
// English otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/runtime/run_support.h"

namespace fs = std::filesystem;

namespace {

TEST(PraiseLanguage, LangFlagThenLocalesThenEnglish) {
  const fs::path media = fs::temp_directory_path() / ("brickling-lang-" + std::to_string(getpid()));
  for (const char* code : {"de", "pt", "sv"}) fs::create_directories(media / "sounds" / "lang" / code);
  struct Case {
    const char* flag;
    std::vector<std::string> locales;
    const char* want;
  };
  const Case cases[] = {
      {"", {}, ""},
      {"", {"de_DE.UTF-8"}, "de"},
      {"", {"pt-BR"}, "pt"},
      {"", {"ja_JP", "sv"}, "sv"},          // the first one that was built
      {"", {"en_GB", "de"}, ""},            // English is built in
      {"", {"zz", "C", "POSIX", ""}, ""},   // nothing known: English
      {"", {"deu"}, ""},                    // three letters are not a two-letter code
      {"de", {"sv"}, "de"},                 // --lang wins over the system
      {"DE", {}, "de"},
      {"fr", {"sv"}, ""},                   // not built: English, not the system's
  };
  for (const Case& c : cases) {
    host::RunOptions o;
    o.mediaDir = media.string();
    o.lang = c.flag;
    EXPECT_EQ(host::ChooseLanguage(o, c.locales), c.want) << "--lang " << c.flag;
  }
  std::error_code ec;
  fs::remove_all(media, ec);
}

}  // namespace
