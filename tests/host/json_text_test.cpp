// The scene files' JSON reader: it must take exactly what the general parser
// takes, to the same values and number types, and refuse the rest with the
// line and column where the reading stopped, nesting too deep included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/scene/json_text.h"

using host::JsonError;
using host::ParseJson;

namespace {

// dump() spells out the number types too: 1, 1.0 and 1u differ in it only by
// type, which Int() and Num() in the loader tell apart.
std::string Typed(const nlohmann::json& j) {
  std::string s = j.dump();
  if (j.is_primitive()) return s + (j.is_number_unsigned() ? "u" : j.is_number_integer() ? "i" : j.is_number_float() ? "f" : "");
  std::string inner;
  for (const auto& [k, v] : j.items()) inner += k + "=" + Typed(v) + ";";
  return s + "{" + inner + "}";
}

TEST(JsonText, ReadsWhatTheGeneralParserReads) {
  const char* texts[] = {
      "{}", "[]", " \t\r\n[ ] ", "0", "-0", "-0.0", "1.5e3", "1E+2", "2e-2", "-12",
      "18446744073709551615",         // the widest unsigned
      "18446744073709551616",         // one past: a double
      "-9223372036854775808",         // the widest signed
      "-9223372036854775809",         // one past: a double
      "1e-400",                       // below the double range: zero
      "4.9e-324",                     // the smallest double
      "1.7976931348623157e308",       // the largest
      "true", "false", "null",
      R"("plain")", R"("esc \" \\ \/ \b \f \n \r \t")", R"("\u0041\u00e9\u20AC\uD83D\uDE00")", R"("\u0000x")",
      "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F\"",
      "\xEF\xBB\xBF{\"bom\": 1}",
      R"({"a": 1, "a": [2]})",        // the later duplicate wins
      R"({"objects": [{"name": "x", "position": [1, -2.5, 3e0], "sprite": {"color": "#ff00aa"}}], "note": null})",
      R"([[[[[[]]]]], {"": {"": {}}}, [1, [2, [3]]]])",
  };
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  // A NUL byte after the document ends the text.
  all.push_back(std::string("[1]\0garbage", 12));
  all.push_back(std::string("7 \0\0\0", 5));
  for (const std::string& t : all) {
    SCOPED_TRACE(t);
    nlohmann::json want = nlohmann::json::parse(t);
    nlohmann::json got;
    try {
      got = ParseJson(t);
    } catch (const JsonError& e) {
      ADD_FAILURE() << "refused: " << e.what();
      continue;
    }
    EXPECT_EQ(Typed(got), Typed(want));
  }
}

TEST(JsonText, RefusesWhatTheGeneralParserRefusesWithLineAndColumn) {
  struct Row {
    std::string text;
    const char* at;  // "line L, column C"
  };
  const Row rows[] = {
      {"", "line 1, column 1"},
      {"  ", "line 1, column 3"},
      {"{\n  \"a\": 1,\n}", "line 3, column 1"},
      {"[1, 2", "line 1, column 6"},
      {"[1 2]", "line 1, column 4"},
      {"{\"a\" 1}", "line 1, column 6"},
      {"{1: 2}", "line 1, column 2"},
      {"[01]", "line 1, column 3"},
      {"[1.]", "line 1, column 4"},
      {"[.5]", "line 1, column 2"},
      {"[+1]", "line 1, column 2"},
      {"[-]", "line 1, column 3"},
      {"[1e]", "line 1, column 4"},
      {"[1e400]", "line 1, column 6"},
      {"[-1e400]", "line 1, column 7"},
      {"[tru]", "line 1, column 5"},
      {"[nul]", "line 1, column 5"},
      {"{} {}", "line 1, column 4"},
      {"\"open", "line 1, column 6"},
      {"\"tab\there\"", "line 1, column 5"},
      {std::string("\"nul\0\"", 6), "line 1, column 5"},
      {std::string("[1,\0]", 5), "line 1, column 4"},
      {std::string("\0", 1), "line 1, column 1"},
      {R"("\x")", "line 1, column 3"},
      {R"("\u12")", "line 1, column 6"},
      {R"("\uD800")", "line 1, column 8"},
      {R"("\uD800\u0041")", "line 1, column 13"},
      {R"("\uDC00")", "line 1, column 7"},
      {"\"\xC3\"", "line 1, column 3"},          // a lead byte without its continuation
      {"\"\xC0\xAF\"", "line 1, column 2"},      // an overlong form
      {"\"\xED\xA0\x80\"", "line 1, column 3"},  // a surrogate in UTF-8
      {"\"\xF4\x90\x80\x80\"", "line 1, column 3"},  // past U+10FFFF
      {"\xEF\xBB{}", "line 1, column 3"},        // half a byte-order mark
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_FALSE(nlohmann::json::accept(r.text));
    try {
      nlohmann::json j = ParseJson(r.text);
      ADD_FAILURE() << "read as " << j.dump();
    } catch (const JsonError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(r.at, 0), 0u) << e.what();
    }
  }
}

// Nesting is bounded as the text is read: the first value too deep is named
// by its place, and one level less reads.
TEST(JsonText, NestingPastTheLimitIsRefusedWhereItIs) {
  const size_t limit = host::kMaxJsonDepth;
  EXPECT_TRUE(ParseJson(std::string(limit, '[') + std::string(limit, ']')).is_array());
  struct Row {
    std::string text;
    const char* at;
  } rows[] = {
      {std::string(limit + 1, '[') + std::string(limit + 1, ']'), "line 1, column 257: values nested deeper than 256"},
      {"{\n\"a\": " + std::string(limit, '['), "line 2, column 261: values nested deeper than 256"},
      {std::string(100000, '['), "line 1, column 257: values nested deeper than 256"},
  };
  for (const Row& r : rows) {
    try {
      ParseJson(r.text);
      ADD_FAILURE() << "read " << r.at;
    } catch (const JsonError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(r.at, 0), 0u) << e.what();
    }
  }
}

TEST(JsonText, EveryShippedSceneFileReadsAsTheGeneralParserReadsIt) {
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(BRICKLING_ASSETS_SRC) + "/scenes")) {
    if (e.path().extension() != ".json") continue;
    SCOPED_TRACE(e.path().string());
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(Typed(ParseJson(text.str())), Typed(nlohmann::json::parse(text.str())));
    ++files;
  }
  EXPECT_GT(files, 10) << "the scenes folder was not found";
}

}  // namespace
