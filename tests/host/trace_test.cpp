// Trace lines are read by other tools byte for byte: each must be what one
// ordered JSON object {frame, time, event, fields...} dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include <nlohmann/json.hpp>

#include "host/trace/trace.h"

namespace {

// Builds the expected line. The ordered object keeps insertion order, so frame, time and event
// lead and the extra fields follow in the sorted order of the plain json. A field that reuses a
// leading key overwrites it in place: the clash row shows "later" in second position. Null or
// array fields add nothing.
std::string Reference(uint64_t frame, double time, const std::string& event, const nlohmann::json& fields) {
  nlohmann::ordered_json j;
  j["frame"] = frame;
  j["time"] = time;
  j["event"] = event;
  if (fields.is_object())
    for (auto& [k, v] : fields.items()) j[k] = v;
  // The replace handler turns invalid UTF-8 into U+FFFD; the strict default would throw on the row
  // with the bad bytes.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(TraceLines, AreWhatTheOrderedObjectDumps) {
  struct Row {
    uint64_t frame;
    double time;
    std::string event;
    nlohmann::json fields;
  };
  // The explicit length 20 keeps the text after the embedded NUL, and NAN has no JSON form, so it
  // dumps as null.
  const Row rows[] = {
      {0, 0.0, "load", {{"index", 0}}},
      {432, 7.200000375509262, "log", {{"text", " Next Button Comes in the Scene 1 ... Canon Fire "}}},
      {1, 1e-7, "log", {{"text", "quote \" backslash \\ slash /"}}},
      {2, 1e21, "log", {{"text", std::string("tab\tnew\nline\x01nul\0end", 20)}}},
      {3, 0.5, "log", {{"text", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 del\x7F"}}},
      {4, 0.5, "log", {{"text", "bad \xFF byte \xC3 and \xED\xA0\x80 surrogate"}}},
      {5, -2.25, "ad", {{"op", "banner.load"}, {"childDirected", true}, {"unitId", "u"}, {"gone", nullptr}}},
      {6, NAN, "nums", {{"neg", -12}, {"big", 18446744073709551615ull}, {"f", 0.1}, {"whole", 3.0}}},
      {7, 1.0, "nested", {{"list", {1, "two", 3.5, {{"k", "v"}}}}, {"obj", {{"b", 1}, {"a", {{"z", false}}}}}}},
      {8, 2.0, "key \"odd\"\n", {{"k\xC3\xA9y", "v"}, {"", ""}}},
      {9, 3.0, "clash", {{"time", "later"}, {"zz", 1}, {"event", "renamed"}}},
      {10, 4.0, "plain", nlohmann::json()},
      {11, 5.0, "notobject", nlohmann::json::array({1, 2})},
  };
  // The process id keeps test processes running side by side from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("trace_lines_" + std::to_string(::getpid()) + ".jsonl");
  {
    // The inner scope destroys the Trace before the file is read back.
    host::Trace t;
    ASSERT_TRUE(t.Open(path.string()));
    for (const Row& r : rows) t.Event(r.frame, r.time, r.event, r.fields);
  }
  std::ifstream in(path);
  std::string line;
  for (const Row& r : rows) {
    ASSERT_TRUE(std::getline(in, line)) << "missing line for frame " << r.frame;
    EXPECT_EQ(line, Reference(r.frame, r.time, r.event, r.fields)) << "frame " << r.frame;
  }
  EXPECT_FALSE(std::getline(in, line)) << "an extra line: " << line;
  std::filesystem::remove(path);
}

}  // namespace
