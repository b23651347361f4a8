/*
 * Carries a few string settings from one run to the next as a single JSON object. LoadKeptSettings
 * settles the place, parses what it holds and merges the valid values into the options. The place
 * stays in `keptFile`, from which the host's save callback later calls WriteKeptSettings. In the
 * browser build a marker string stands in for the path and sends both reading and writing to the
 * page's local storage.
 */
#include "host/runtime/kept_settings.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "host/runtime/options.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page keeps them in the browser's local storage under one key.
EM_JS(int, KeptStoredLength, (), {
  try {
    var s = window.localStorage.getItem("brickling.settings");
    return s === null ? -1 : lengthBytesUTF8(s);
  } catch (e) {
    return -1;
  }
});
EM_JS(void, KeptStoredCopy, (char* buf, int n), {
  try {
    stringToUTF8(window.localStorage.getItem("brickling.settings") || "", buf, n);
  } catch (e) {
  }
});
EM_JS(int, KeptStore, (const char* text), {
  try {
    window.localStorage.setItem("brickling.settings", UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});
#endif

namespace host {

namespace {

#ifdef __EMSCRIPTEN__
constexpr const char* kBrowserStore = "(the browser's local storage)";
#endif

// What the file (or the page's store) holds; "" when nothing.
std::string ReadKept(const std::string& file) {
#ifdef __EMSCRIPTEN__
  if (file == kBrowserStore) {
    const int n = KeptStoredLength();
    if (n < 0) return "";
    // One byte more than the length, because stringToUTF8 ends its output with a NUL inside the
    // size it is given; the resize drops it again.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    KeptStoredCopy(text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
  }
#endif
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Valid(const std::string& key, const std::string& v) {
  if (key == "music") {
    // The length test also guards stoi, which throws on an empty or overlong number. "100" passes;
    // "101", "-5" and "0100" do not.
    if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::stoi(v) <= 100;
  }
  if (key == "lang") return v.size() == 2 && std::isalpha(static_cast<unsigned char>(v[0])) && std::isalpha(static_cast<unsigned char>(v[1]));
  return v == "on" || v == "off";
}

}  // namespace

std::string KeptSettingsFile(const RunOptions& o) {
  if (!o.settingsFile.empty()) return o.settingsFile;
  if (o.headless) return "";
#ifdef __EMSCRIPTEN__
  return kBrowserStore;
#endif
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/brickling/settings.json";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/brickling/settings.json";
  return "";
}

void LoadKeptSettings(RunOptions& o) {
  o.keptFile = KeptSettingsFile(o);
  if (o.keptFile.empty()) return;
  const std::string text = ReadKept(o.keptFile);
  if (text.empty()) return;
  // With exceptions turned off, broken JSON comes back as a discarded value, which is not an
  // object and ends the load below.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return;
  for (const char* key : kKeptKeys) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) continue;
    const std::string v = it->get<std::string>();
    if (!Valid(key, v)) continue;
    o.kept[key] = v;
  }
  // The command line wins over what was kept.
  if (auto l = o.kept.find("lang"); o.lang.empty() && l != o.kept.end() && l->second != "en") o.lang = l->second;
  // A kept "on" changes nothing here, so `mute` stays as the command line set it.
  if (auto s = o.kept.find("sound"); s != o.kept.end() && s->second == "off") o.mute = true;
}

bool WriteKeptSettings(const std::string& file, const std::map<std::string, std::string, std::less<>>& settings) {
  nlohmann::json j = nlohmann::json::object();
  for (const char* key : kKeptKeys)
    if (auto it = settings.find(key); it != settings.end()) j[key] = it->second;
#ifdef __EMSCRIPTEN__
  if (file == kBrowserStore) return KeptStore(j.dump().c_str()) != 0;
#endif
  std::error_code ec;
  const std::filesystem::path p(file);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  // The text goes to a side file that rename then puts over the old one. The inner block closes
  // the stream first, so the old settings stay in place until the new file is closed.
  const std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp);
    if (!(out << j.dump(1) << '\n')) return false;
  }
  std::filesystem::rename(tmp, file, ec);
  return !ec;
}

}  // namespace host
