/*
 * Turns the command line into a RunOptions and supplies the usage text. ParseOptions walks argv
 * once from left to right; its lambdas take an option's value and move the index past it, while
 * the helpers above it judge numbers, sizes and empty names. The first error ends the walk with a
 * message in `error`, and the fields set before it keep their new values.
 */
#include "host/runtime/options.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "host/core/quote.h"

namespace host {

const char* Usage() {
  return "usage: brickling [--headless] [--playtest FILE] [--start N] [--fps N] [--seed N]\n"
         "                 [--log FILE] [--trace FILE] [--stats] [--frames N] [--fail-on-diag]\n"
         "                 [--scenes DIR] [--media DIR] [--font FILE] [--size WxH]\n"
         "                 [--mute] [--no-parental-gate] [--no-help] [--lang CODE]\n"
         "                 [--settings FILE] [--record FILE] [--help]\n";
}

namespace {
// "1024x768": two whole numbers from 16 to 8192.
bool ParseSize(const std::string& s, int& w, int& h) {
  // The first `x` splits the text. A second one, as in "10x20x30", lands in the height part, where
  // strtol stops short of the end and the size is refused.
  const size_t x = s.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
  long v[2];
  const std::string part[2] = {s.substr(0, x), s.substr(x + 1)};
  for (int k = 0; k < 2; ++k) {
    char* end = nullptr;
    // The leading digit keeps out the blanks and signs that strtol would accept. Leading zeros
    // pass within the five characters: "01024" is 1024.
    if (part[k].empty() || part[k].size() > 5 || part[k][0] < '0' || part[k][0] > '9') return false;
    v[k] = std::strtol(part[k].c_str(), &end, 10);
    if (!end || *end || v[k] < 16 || v[k] > 8192) return false;
  }
  // Both parts have passed by now, so a bad height never leaves a new width behind.
  w = static_cast<int>(v[0]);
  h = static_cast<int>(v[1]);
  return true;
}
// Digits only: strtol alone would take "", " 60", "+6" and "0x10".
bool WholeNumber(const std::string& s, long lo, long hi, long& out) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
  long v = 0;
  // from_chars reports a number too large for a long as an error, where strtol would return the
  // largest long.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// What an empty file or folder name would do unasked: "" for none. --font ""
// is the default font; an empty --log or --trace would write nothing, an
// empty --scenes or --media would find nothing, an empty --playtest is none.
std::string EmptyValue(const std::string& option) {
  if (option == "--log" || option == "--trace" || option == "--playtest") return option + " needs a file name";
  if (option == "--scenes" || option == "--media") return option + " needs a folder";
  // The empty value passes for the others: --lang and --size then refuse it by their own checks,
  // and an empty --settings counts as not given.
  return "";
}
}  // namespace

bool ParseOptions(int argc, char** argv, RunOptions& o, std::string& error) {
  auto intArg = [&](int& i, long lo, long hi, long& out) {
    // The assignment binds tighter than the comma, so the message is stored and the lambda returns
    // the `false` after it.
    if (i + 1 >= argc) return error = std::string(argv[i]) + " needs a value", false;
    long v = 0;
    if (!WholeNumber(argv[i + 1], lo, hi, v))
      return error = std::string(argv[i]) + ": expected a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi),
             false;
    out = v;
    // `i` now stands on the value, and the loop's own step moves on to the next option. On the
    // errors above it still names the option.
    ++i;
    return true;
  };
  auto strArg = [&](int& i, std::string& out) {
    if (i + 1 >= argc) return error = std::string(argv[i]) + " needs a value", false;
    // The next word is taken whatever it looks like: `--log --stats` logs to a file named
    // "--stats".
    out = argv[++i];
    if (std::string why = out.empty() ? EmptyValue(argv[i - 1]) : ""; !why.empty()) return error = why, false;
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    long v = 0;
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--stats") o.stats = true;
    else if (a == "--fail-on-diag") o.failOnDiag = true;
    else if (a == "--mute") o.mute = true;
    else if (a == "--no-parental-gate") o.parentalGate = false;
    else if (a == "--no-help") o.helpOn = false;
    else if (a == "--lang") {
      if (!strArg(i, o.lang)) return false;
      // Only the form is judged: "pt_BR" passes, "pt_BR.UTF-8" does not. Whether sounds exist for
      // it is left to ChooseLanguage.
      if (o.lang.empty() || o.lang.size() > 16 ||
          o.lang.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-") != std::string::npos)
        return error = "--lang takes a language code such as de or pt_BR", false;
    }
    else if (a == "--playtest") { if (!strArg(i, o.playtest)) return false; }
    else if (a == "--log") { if (!strArg(i, o.logFile)) return false; }
    else if (a == "--settings") { if (!strArg(i, o.settingsFile)) return false; }
    else if (a == "--trace") { if (!strArg(i, o.traceFile)) return false; }
    else if (a == "--record") { if (!strArg(i, o.recordFile)) return false; }
    else if (a == "--scenes") { if (!strArg(i, o.scenesDir)) return false; }
    else if (a == "--media") {
      if (!strArg(i, o.mediaDir)) return false;
      // Without its folder every picture and sound would be silently missing.
      std::error_code ec;
      if (!std::filesystem::is_directory(o.mediaDir, ec))
        return error = "--media " + EscapeControls(o.mediaDir) + ": no such folder", false;
    }
    else if (a == "--font") { if (!strArg(i, o.fontFile)) return false; }
    else if (a == "--start") { if (!intArg(i, 0, 999, v)) return false; o.start = static_cast<int>(v); }
    else if (a == "--fps") { if (!intArg(i, 1, 1000, v)) return false; o.fps = static_cast<int>(v); o.fpsGiven = true; }
    else if (a == "--seed") { if (!intArg(i, 0, 2147483647L, v)) return false; o.seed = static_cast<uint64_t>(v); }
    else if (a == "--size") {
      std::string wh;
      if (!strArg(i, wh)) return false;
      if (!ParseSize(wh, o.width, o.height)) return error = "--size takes WxH, e.g. 1024x768 (each 16 to 8192)", false;
    }
    else if (a == "--frames") { if (!intArg(i, 0, 100000000L, v)) return false; o.frames = v; }
    else return error = "unknown option " + EscapeControls(a), false;
  }
  // Tested after the loop, so that --record and --headless are refused together in either order.
  if (!o.recordFile.empty() && o.headless)
    return error = "--record records the window; --headless --playtest replays a recording", false;
  return true;
}

}  // namespace host
