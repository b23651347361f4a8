// Playtest scripts from outside: any bytes parse and check, or give one error
// "FILE:LINE: reason" on one line. Never a crash or a sanitizer finding.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/host.h"
#include "host/playtest/playtest.h"

namespace {
// The host is built on the first call and reused for every later input, so its start-up cost is
// paid once. Both sinks drop their text.
host::Host& TheHost() {
  static std::unique_ptr<host::Host> h = [] {
    host::HostConfig cfg;
    cfg.scenesDir = BRICKLING_SCENES;
    auto p = std::make_unique<host::Host>(cfg);
    p->SetDiagSink([](const std::string&) {});
    p->SetLogSink([](const std::string&) {});
    return p;
  }();
  return *h;
}

[[noreturn]] void Bad(const char* what, const std::string& msg) {
  std::fprintf(stderr, "%s: %s\n", what, msg.c_str());
  std::abort();
}

void CheckMessage(const std::string& msg) {
  if (msg.rfind("fuzz.play:", 0) != 0) Bad("error without file", msg);
  // 10 is the length of "fuzz.play:", so the scan starts at the first digit, and i still at 10
  // means there was none. For "fuzz.play:7: reason" it stops at 11, where ": " must follow.
  size_t i = 10;
  while (i < msg.size() && msg[i] >= '0' && msg[i] <= '9') ++i;
  if (i == 10 || msg.compare(i, 2, ": ") != 0) Bad("error without line", msg);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<host::PlaytestLine> lines;
  std::string err;
  if (!host::ParsePlaytest(text, lines, err)) {
    if (err.rfind("line ", 0) != 0) Bad("parse error without line", err);
    return 0;
  }
  host::Playtest pt(TheHost(), "fuzz.play", 1.0f / 60);
  const std::string bad = pt.Check(lines);
  if (!bad.empty()) CheckMessage(bad);
  (void)host::Playtest::InitialScene(lines, 0);
  (void)host::ReadPlaytestHeader(lines);  // read before Check, on unchecked lines
  return 0;
}
