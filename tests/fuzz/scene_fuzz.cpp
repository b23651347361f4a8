// Scene files from outside: any bytes either load or give one SceneError that
// names the file and the place in it, on one line. Never a crash, a hang or a
// sanitizer finding.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "host/core/world.h"
#include "host/scene/json_text.h"
#include "host/scene/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The files' own reader, which must agree with the general parser on what
  // is JSON and what it says.
  nlohmann::json doc;
  bool read = true;
  try {
    doc = host::ParseJson(text);
  } catch (const host::JsonError&) {
    read = false;
  }
  const bool general = nlohmann::json::accept(text);
  if (read != general) {
    std::fprintf(stderr, "the scene reader %s what the general parser %s\n", read ? "took" : "refused",
                 general ? "takes" : "refuses");
    std::abort();
  }
  if (!read) return 0;  // not JSON: ReadJsonFile reports it, naming the file
  // dump() recurses: only texts too short to nest past what the stack holds.
  if (size <= 8192 && doc.dump() != nlohmann::json::parse(text).dump()) {
    std::fprintf(stderr, "the scene reader and the general parser read different values\n");
    std::abort();
  }
  host::World world;
  try {
    host::LoadScene(world, doc, "fuzz.json");
  } catch (const host::SceneError& e) {
    const std::string msg = e.what();
    if (msg.rfind("fuzz.json: /", 0) != 0 || msg.find('\n') != std::string::npos) {
      std::fprintf(stderr, "unclear error: %s\n", msg.c_str());
      std::abort();
    }
    for (unsigned char c : msg)
      if (c < 0x20 || c == 0x7f) {
        std::fprintf(stderr, "control character in the error: %s\n", msg.c_str());
        std::abort();
      }
    if (world.Count() != 0) {
      std::fprintf(stderr, "a refused scene left %zu objects\n", world.Count());
      std::abort();
    }
  }
  return 0;
}
